// The type of the empty string literal ''.
#pragma once

#include "types/ClassTypeRef.h"

namespace quorvale::php::controlflow::typeref {

class EmptyStringTypeRef final : public ITypeRef {
public:
    EmptyStringTypeRef() : ITypeRef(TypeRefKind::EmptyString, PrimitiveFlag, PhpTypeCode::String) {}

    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::EmptyString; }
    static const std::shared_ptr<const EmptyStringTypeRef>& Instance();

    static constexpr int32_t HashTyped() noexcept { return 0x4343; }
};

} // namespace quorvale::php::controlflow::typeref

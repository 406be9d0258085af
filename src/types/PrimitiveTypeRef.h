// A PHP primitive type by its code: null, bool, int, float, string, array,
// object, resource, callable, mixed, never.
#pragma once

#include "types/ClassTypeRef.h"

namespace quorvale::php::controlflow::typeref {

class PrimitiveTypeRef final : public ITypeRef {
public:
    explicit PrimitiveTypeRef(PhpTypeCode code);

    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::Primitive; }

    /// The one shared instance of codes 1-10; another code is an argument error.
    static const std::shared_ptr<const PrimitiveTypeRef>& Shared(PhpTypeCode code);
    static const std::shared_ptr<const PrimitiveTypeRef>& NullTypeRef() { return Shared(PhpTypeCode::Null); }
    static const std::shared_ptr<const PrimitiveTypeRef>& BoolTypeRef() { return Shared(PhpTypeCode::Bool); }
    static const std::shared_ptr<const PrimitiveTypeRef>& IntTypeRef() { return Shared(PhpTypeCode::Int); }
    static const std::shared_ptr<const PrimitiveTypeRef>& DoubleTypeRef() { return Shared(PhpTypeCode::Float); }
    static const std::shared_ptr<const PrimitiveTypeRef>& StringTypeRef() { return Shared(PhpTypeCode::String); }
    static const std::shared_ptr<const PrimitiveTypeRef>& ArrayTypeRef() { return Shared(PhpTypeCode::Array); }
    static const std::shared_ptr<const PrimitiveTypeRef>& ObjectTypeRef() { return Shared(PhpTypeCode::Object); }
    static const std::shared_ptr<const PrimitiveTypeRef>& ResourceTypeRef() { return Shared(PhpTypeCode::Resource); }
    static const std::shared_ptr<const PrimitiveTypeRef>& CallableTypeRef() { return Shared(PhpTypeCode::Callable); }
    static const std::shared_ptr<const PrimitiveTypeRef>& MixedTypeRef() { return Shared(PhpTypeCode::Mixed); }

    /// The name of a code 1-11; another code is an argument error.
    static const syntax::QualifiedName& NameOf(PhpTypeCode code);

    bool EqualsTyped(const ITypeRef& other) const noexcept {
        return other.Kind() == TypeRefKind::Primitive && other.TypeCode() == TypeCode();
    }
    int32_t HashTyped() const noexcept { return static_cast<int32_t>(TypeCode()); }

private:
    static uint8_t FlagsOf(PhpTypeCode code) noexcept;
};

} // namespace quorvale::php::controlflow::typeref

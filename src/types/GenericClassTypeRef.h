// A class with template arguments, `Foo<int, string>`.
#pragma once

#include "types/ClassTypeRef.h"

#include <vector>

namespace quorvale::php::controlflow::typeref {

class GenericClassTypeRef final : public ClassTypeRef {
public:
    GenericClassTypeRef(syntax::QualifiedName name, std::vector<TypeRefMask> typeArguments)
        : ClassTypeRef(TypeRefKind::GenericClass, std::move(name), ObjectFlag),
          typeArguments_(std::move(typeArguments)) {}

    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::GenericClass; }

    const std::vector<TypeRefMask>& Arguments() const noexcept { return typeArguments_; }

    /// Only a generic class of the same name and the same argument masks.
    bool EqualsTyped(const ITypeRef& other) const noexcept {
        const GenericClassTypeRef* g = other.As<GenericClassTypeRef>();
        return g && g->Name() == Name() && g->typeArguments_ == typeArguments_;
    }
    ITypeRefPtr TransferTyped(const TypeRefContext& source, TypeRefContext& target, int32_t depth) const;

private:
    std::vector<TypeRefMask> typeArguments_;
};

} // namespace quorvale::php::controlflow::typeref

// A class, interface, trait or enum by name.
#pragma once

#include "types/ITypeRef.h"

namespace quorvale::php::controlflow::typeref {

using nodes::typeref::ITypeRef;
using nodes::typeref::ITypeRefPtr;
using nodes::typeref::PhpTypeCode;
using nodes::typeref::TypeRefItem;
using nodes::typeref::TypeRefKind;
using nodes::typeref::TypeRefMask;

class ClassTypeRef : public ITypeRef {
public:
    explicit ClassTypeRef(syntax::QualifiedName name) : ClassTypeRef(TypeRefKind::Class, std::move(name), ObjectFlag) {}

    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind <= TypeRefKind::StructuredObject; }

    const syntax::QualifiedName& Name() const noexcept { return name_; }

    /// Any class kind of the same name (ignoring case): plain `Foo` finds an
    /// interned `Foo<int>`.
    bool EqualsTyped(const ITypeRef& other) const noexcept {
        const ClassTypeRef* c = other.As<ClassTypeRef>();
        return c && c->name_ == name_;
    }
    int32_t HashTyped() const noexcept { return name_.GetHashCode(); }

protected:
    ClassTypeRef(TypeRefKind kind, syntax::QualifiedName name, uint8_t flags)
        : ITypeRef(kind, flags, PhpTypeCode::Object), name_(std::move(name)) {}

private:
    syntax::QualifiedName name_;
};

} // namespace quorvale::php::controlflow::typeref

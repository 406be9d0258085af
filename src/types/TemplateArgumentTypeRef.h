// A template parameter by name, with its bound.
#pragma once

#include "types/ClassTypeRef.h"
#include "types/TypeAliasRef.h"
#include "types/nodes/TypeContextInterfaces.h"

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::controlflow::typeref {

class TemplateArgumentTypeRef final : public ITypeRef {
public:
    /// `bound` is mixed when the parameter is unbounded.
    TemplateArgumentTypeRef(syntax::Name name, TypeRefMask bound)
        : ITypeRef(TypeRefKind::TemplateArgument, TemplateFlag, PhpTypeCode::TemplateArgument), name_(std::move(name)),
          bound_(bound) {}

    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::TemplateArgument; }

    const syntax::Name& Name() const noexcept { return name_.Name(); }
    /// The name as a simple qualified name.
    const syntax::QualifiedName& QualifiedTemplateName() const noexcept { return name_; }
    TypeRefMask Bound() const noexcept { return bound_; }

    /// The template parameter of an alias, bounded by its type text.
    static ITypeRefPtr Create(TypeRefContext& table, const nodes::typeref::TypeAliasRef& alias,
                              const nodes::typeref::ICallSiteContext* node);
    /// The bound of a template `name`: `typeText` read as PHPDoc when it is
    /// not empty and not the name itself; mixed otherwise (also without an
    /// owner to read it in).
    static TypeRefMask BindOfType(TypeRefContext& table, std::u16string_view typeText, const syntax::Name& name,
                                  const syntax::NamingContext* naming, const nodes::typeref::ITypeContext* owner,
                                  const nodes::typeref::ICallSiteContext* node);

    /// This reference when the bound is unchanged, else a new one of the same name.
    ITypeRefPtr WithOfType(TypeRefMask bound) const;

    bool EqualsTyped(const ITypeRef& other) const noexcept {
        const TemplateArgumentTypeRef* t = other.As<TemplateArgumentTypeRef>();
        return t && t->Name() == Name() && t->bound_ == bound_;
    }
    int32_t HashTyped() const noexcept { return Name().GetHashCode(); }

private:
    syntax::QualifiedName name_;
    TypeRefMask bound_;
};

} // namespace quorvale::php::controlflow::typeref

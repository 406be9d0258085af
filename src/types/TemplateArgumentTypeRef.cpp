/*
 * Turns a template parameter's declaration into a type entry that pairs its name with the mask of
 * its bound. Create reads the bound through BindOfType against the given table, and the resulting
 * mask has to be read with that same table.
 */
#include "types/TemplateArgumentTypeRef.h"

#include "types/TypeRefMaskParser.h"

namespace quorvale::php::controlflow::typeref {

ITypeRefPtr TemplateArgumentTypeRef::WithOfType(TypeRefMask bound) const {
    if (bound == bound_)
        return Self();
    return std::make_shared<TemplateArgumentTypeRef>(Name(), bound);
}

ITypeRefPtr TemplateArgumentTypeRef::Create(TypeRefContext& table, const nodes::typeref::TypeAliasRef& alias,
                                            const nodes::typeref::ICallSiteContext* node) {
    // For `T of int|string` the text `int|string` is read with the alias's own naming context and
    // owner; the call site is passed along separately.
    const TypeRefMask bound =
        BindOfType(table, alias.TypeSpec().Text(), alias.Name(), alias.NamingContext(), alias.Owner(), node);
    return std::make_shared<TemplateArgumentTypeRef>(alias.Name(), bound);
}

TypeRefMask TemplateArgumentTypeRef::BindOfType(TypeRefContext& table, std::u16string_view typeText,
                                                const syntax::Name& name, const syntax::NamingContext* naming,
                                                const nodes::typeref::ITypeContext* owner,
                                                const nodes::typeref::ICallSiteContext* node) {
    // «T of T» is unbounded.
    if (typeText.empty() || typeText == name.View() || !owner)
        return TypeRefMask::Mixed();
    // The comparison with the name is exact, so for T the text `t` still gets here.
    return TypeRefMaskParser::GetTypeMask(table, typeText, naming, owner, node);
}

} // namespace quorvale::php::controlflow::typeref

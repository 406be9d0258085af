#include "codesense/parser/NameUtils.h"

#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/TypeRefs.h"

namespace quorvale::php::codesense::parser {

syntax::QualifiedName NameUtils::TranslateReserved(const syntax::QualifiedName& name,
                                                   const syntax::ast::TypeDecl* typeDecl) {
    if (!typeDecl || !name.IsSimpleName())
        return name;
    if (name.IsSelfClassName() || name.IsStaticClassName())
        return typeDecl->QualifiedName();
    if (name.IsParentClassName()) {
        if (auto* base = dynamic_cast<const syntax::ast::TypeRef*>(typeDecl->BaseClass()))
            if (auto baseName = base->QualifiedName())
                return *baseName;
    }
    return name;
}

std::vector<syntax::Name> NameUtils::ToNameArray(const syntax::QualifiedName& name) {
    std::vector<syntax::Name> parts(name.Namespaces().begin(), name.Namespaces().end());
    parts.push_back(name.Name());
    return parts;
}

std::u16string NameUtils::ToLowerAscii(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + (u'a' - u'A'));
    return lower;
}

bool AstUtils::IsThisVariable(const syntax::ast::Expression* expression) {
    auto* use = dynamic_cast<const syntax::ast::DirectVarUse*>(expression);
    return use && !use->IsMemberOf() && use->Variable().View() == u"this";
}

} // namespace quorvale::php::codesense::parser

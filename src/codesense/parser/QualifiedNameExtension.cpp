/*
 * Resolves a written name against the current namespace and alias table of a naming context.
 * Translate yields a single name; the function and constant entry points share
 * TranslateWithFallback, which looks for an exact alias of its own kind first, then calls
 * Translate and may add a global fallback. Nothing is stored between calls, and the context is
 * only read and may be null.
 */
#include "codesense/parser/QualifiedNameExtension.h"

#include "syntax/AliasTable.h"
#include "syntax/NamingContext.h"
#include "text/Unicode.h"

#include <vector>

namespace quorvale::php::codesense::parser {

using syntax::AliasKind;
using syntax::QualifiedName;

namespace {

// Compares the base name only, so the caller must first make sure the name is simple. ASCII case
// is ignored because PHP also accepts NULL and True.
bool IsGlobalLiteralName(const QualifiedName& name) {
    const std::u16string_view text = name.Name().View();
    return text::EqualsIgnoreAsciiCase(text, u"null") || text::EqualsIgnoreAsciiCase(text, u"true") ||
           text::EqualsIgnoreAsciiCase(text, u"false");
}

QualifiedName AliasTranslated(const QualifiedName& name, AliasKind kind, const syntax::AliasTable* aliases,
                              const syntax::NamingContext& naming) {
    // The result stands also when nothing applied: global code marks the name fully qualified.
    QualifiedName result = name;
    QualifiedName::TryTranslateAlias(name, kind, aliases, naming.CurrentNamespace(), result);
    return result;
}

syntax::TranslatedQualifiedName TranslateWithFallback(const QualifiedName& name, syntax::Span span,
                                                      const syntax::NamingContext* naming, AliasKind kind) {
    if (name.IsFullyQualifiedName())
        return syntax::TranslatedQualifiedName(name, span);
    // Function and constant aliases apply to simple names only; N\foo skips this step and reaches
    // the type aliases through Translate. An alias hit names one target, so it carries no
    // fallback.
    if (naming && name.IsSimpleName() && naming->Aliases()) {
        auto found = naming->Aliases()->find(syntax::Alias(name.Name(), kind));
        if (found != naming->Aliases()->end())
            return syntax::TranslatedQualifiedName(syntax::QualifiedNameRef(span, found->second), name, std::nullopt);
    }
    QualifiedName translated = QualifiedNameExtension::Translate(name, naming, true);
    std::optional<QualifiedName> fallback;
    // In namespace A, an unaliased foo gives A\foo with \foo as fallback.
    if (name.IsSimpleName() && naming && naming->CurrentNamespace())
        fallback = QualifiedName(name.Name(), std::vector<syntax::Name>{}, true);
    return syntax::TranslatedQualifiedName(syntax::QualifiedNameRef(span, std::move(translated)), name,
                                           std::move(fallback));
}

} // namespace

std::u16string QualifiedNameExtension::ToFQNString(const QualifiedName& name) {
    return u"\\" + name.ToString();
}

QualifiedName QualifiedNameExtension::MakeQN(std::u16string_view name) {
    return QualifiedName(syntax::Name(name), std::vector<syntax::Name>{}, false);
}

QualifiedName QualifiedNameExtension::MakeQN(std::span<const std::u16string_view> names) {
    // Must come first: back() on an empty span is undefined.
    if (names.empty())
        return MakeQN(std::u16string_view());
    std::vector<syntax::Name> namespaces;
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        namespaces.emplace_back(names[i]);
    return QualifiedName(syntax::Name(names.back()), std::move(namespaces), false);
}

QualifiedName QualifiedNameExtension::Translate(const QualifiedName& name, const syntax::NamingContext* naming,
                                                bool functionOrConstant) {
    // This exit precedes the literal and function cases, so in global code without aliases even
    // null or a simple function name returns without the fully qualified mark.
    if (name.IsFullyQualifiedName() || !naming ||
        (!naming->CurrentNamespace() && (!naming->Aliases() || naming->Aliases()->empty())))
        return name;
    if (name.IsSimpleName()) {
        if (name.IsParentClassName() || name.IsSelfClassName() || name.IsStaticClassName())
            return name;
        // Has to run before any namespace is applied, or null inside namespace A would become
        // A\null.
        if (IsGlobalLiteralName(name))
            return name.WithFullyQualified(true);
        if (functionOrConstant) {
            if (!naming->CurrentNamespace())
                return name.WithFullyQualified(true);
            // Only the namespace applies: the type aliases name classes.
            return AliasTranslated(name, AliasKind::Type, nullptr, *naming);
        }
    }
    // Reached by simple class names and by every name with namespace parts, even when
    // functionOrConstant is true.
    return AliasTranslated(name, AliasKind::Type, naming->Aliases(), *naming);
}

syntax::TranslatedQualifiedName QualifiedNameExtension::TranslateFunctionName(const QualifiedName& name,
                                                                              syntax::Span span,
                                                                              const syntax::NamingContext* naming) {
    return TranslateWithFallback(name, span, naming, AliasKind::Function);
}

syntax::TranslatedQualifiedName QualifiedNameExtension::TranslateConstName(const QualifiedName& name, syntax::Span span,
                                                                           const syntax::NamingContext* naming) {
    return TranslateWithFallback(name, span, naming, AliasKind::Constant);
}

} // namespace quorvale::php::codesense::parser

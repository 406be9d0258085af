/*
 * Compares, slices and resolves PHP names for the refactorings. One ASCII-only folding routine
 * sits under the text, suffix and whole-name comparisons, so non-ASCII letters have to match
 * exactly. A `@see` reference goes through the doc-comment parser first, and the raw text is then
 * read again to recover a property name. The functions share no changing state and can be called
 * in any order.
 */
#include "refactoring/helpers/NameUtils.h"

#include "phpdoc/SeeTag.h"
#include "text/Exceptions.h"

#include <vector>

namespace quorvale::php::refactoring::helpers {

using syntax::QualifiedName;

bool NameUtils::IsEmpty(const QualifiedName& name) noexcept {
    return name.Name().View().empty();
}

QualifiedName NameUtils::Range(const QualifiedName& name, int32_t from, int32_t count) {
    const auto namespaces = name.Namespaces();
    const auto partCount = static_cast<int32_t>(namespaces.size());
    // With A\B\C, `partCount` is 2 and the base name has index 2. A `from` of 3 passes this test,
    // but the loop below then takes nothing and the result is still an empty name. A zero count is
    // answered before a negative `from` can throw.
    if (count == 0 || from > partCount + 1)
        return QualifiedName();
    if (from == 0 && count < 0)
        return name;
    if (from < 0)
        throw ArgumentOutOfRangeException("from");
    if (from == partCount)
        return QualifiedName(name.Name());
    std::vector<syntax::Name> parts;
    for (int32_t at = from; at <= partCount && (count < 0 || at < from + count); ++at)
        parts.push_back(at < partCount ? namespaces[static_cast<std::size_t>(at)] : name.Name());
    if (parts.empty())
        return QualifiedName();
    // The last part taken becomes the base name and the rest stay namespaces: `from` 0 and `count`
    // 2 on A\B\C give A\B with B as the base.
    syntax::Name base = std::move(parts.back());
    parts.pop_back();
    return QualifiedName(std::move(base), std::move(parts), false);
}

namespace {
char16_t FoldAscii(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
} // namespace

bool NameUtils::EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

bool NameUtils::EndsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix) noexcept {
    return text.size() >= suffix.size() && EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

bool NameUtils::NamesEqual(const QualifiedName& a, const QualifiedName& b) noexcept {
    // Equal part counts are required first, because the loop uses the positions of `a` to index
    // `b`.
    if (a.Namespaces().size() != b.Namespaces().size() || !EqualsIgnoringCase(a.Name().View(), b.Name().View()))
        return false;
    for (std::size_t i = 0; i < a.Namespaces().size(); ++i)
        if (!EqualsIgnoringCase(a.Namespaces()[i].View(), b.Namespaces()[i].View()))
            return false;
    return true;
}

bool NameUtils::ResolveSymbolName(const doccomments::SeeTag& tag, syntax::QualifiedNameRef& classRef,
                                  syntax::QualifiedNameRef& memberRef, int32_t& propertyStart,
                                  std::u16string& property) {
    // Every output is reset before parsing, so nothing from an earlier call survives a failed one.
    classRef = syntax::QualifiedNameRef();
    memberRef = syntax::QualifiedNameRef();
    propertyStart = -1;
    property.clear();
    const std::u16string_view text = tag.Text().View();
    std::u16string description;
    syntax::Span url;
    syntax::NameRef member;
    syntax::QualifiedNameRef function, name;
    if (!doccomments::SeeTag::ParseSee(text, tag.TextStart(), description, url, classRef, member, function, name))
        return false;
    if (classRef.HasValue() && member.Span().IsValid() && !member.HasValue()) {
        // A property is written with "$" after the "::".
        const int32_t at = member.Span().Start() - tag.TextStart();
        // Spans are file offsets while `text` starts at 0. If the tag text Foo::$bar starts at 100
        // and the member span at 105, `at` is 5, `propertyStart` becomes 105 and `property`
        // becomes bar.
        if (at >= 0 && static_cast<std::size_t>(at) < text.size() && text[static_cast<std::size_t>(at)] == u'$') {
            std::size_t end = static_cast<std::size_t>(at) + 1;
            while (end < text.size() && (text[end] == u'_' || (text[end] >= u'0' && text[end] <= u'9') ||
                                         (text[end] >= u'a' && text[end] <= u'z') ||
                                         (text[end] >= u'A' && text[end] <= u'Z') || text[end] >= 0x80))
                ++end;
            propertyStart = member.Span().Start();
            property =
                std::u16string(text.substr(static_cast<std::size_t>(at) + 1, end - static_cast<std::size_t>(at) - 1));
        }
    }
    if (member.HasValue())
        memberRef = syntax::QualifiedNameRef(member.Span(), QualifiedName(member.Name()));
    else if (!classRef.HasValue() || propertyStart < 0) {
        // Reached only without a named member and without a class-and-property pair. A function
        // reference wins over a plain name, and a plain name never replaces a class already found.
        if (function.HasValue())
            memberRef = function;
        else if (name.HasValue() && !classRef.HasValue())
            classRef = name;
    }
    return classRef.HasValue() || memberRef.HasValue();
}

bool NameUtils::TryTranslateAlias(const syntax::NamingContext* context, const QualifiedName& name,
                                  syntax::AliasKind kind, QualifiedName& translated) {
    static const std::optional<QualifiedName> noNamespace;
    return QualifiedName::TryTranslateAlias(name, kind, context ? context->Aliases() : nullptr,
                                            context ? context->CurrentNamespace() : noNamespace, translated);
}

} // namespace quorvale::php::refactoring::helpers

/*
 * Answers small questions about naming contexts and names, and rewrites type texts for display.
 * Shortening returns keywords untouched, splits intersections and calls itself on each side, and
 * sends the rest through a parse into a type mask that is printed back under the requested name
 * style. The letter helpers at the top serve the comparisons with keywords, void and prefixes.
 */
#include "nodes/NameHelpers.h"

#include "phpdoc/DefaultTypeNameFactory.h"
#include "phpdoc/TypeNameParserMethods.h"
#include "syntax/NamingContext.h"
#include "types/PHPDoc.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::nodes {

namespace {

// Folds A to Z only, for example 65 to 97; other characters, accented letters included, compare as
// they are.
char16_t AsciiLower(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The length check comes first, so the loop can index both texts by the same position.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

/// Finds a type named "void" anywhere in a type expression.
class VoidNameFinder final : public doccomments::DefaultTypeNameFactory<int, bool*> {
public:
    // The parser calls this for the names it meets. The answer travels through the flag, which is
    // set but never cleared, so a later name can't undo a match; the returned 1 is only a
    // placeholder.
    int Type(bool* found, syntax::Span, std::u16string_view name, doccomments::TypeNameArray<int>) const override {
        if (EqualsIgnoreCase(name, u"void"))
            *found = true;
        return 1;
    }
};

bool NamesVoid(std::u16string_view text) {
    // One finder serves all calls because it holds no state; the flag belongs to the call.
    static const VoidNameFinder finder;
    bool found = false;
    int result = 0;
    doccomments::TypeNameParserMethods<int, bool*>::Parse(text, &finder, &found, result);
    return found;
}

} // namespace

bool NameHelpers::IsEmpty(const syntax::NamingContext* naming) noexcept {
    if (!naming)
        return true;
    if (naming->Aliases() && !naming->Aliases()->empty())
        return false;
    // Reached only without aliases: a missing current namespace and one with no parts both count
    // as the global one.
    const auto& current = naming->CurrentNamespace();
    return !current || current->Namespaces().empty();
}

// Compares text, not name parts, so the prefix "app" matches both App\Model and Application. An
// empty prefix matches every name that isn't null.
bool NameHelpers::StartsWith(const syntax::QualifiedName* name, std::u16string_view prefix) {
    if (!name)
        return false;
    const std::u16string text = name->ToString();
    if (text.size() < prefix.size())
        return false;
    return EqualsIgnoreCase(std::u16string_view(text).substr(0, prefix.size()), prefix);
}

std::u16string NameHelpers::ShortenNames(std::u16string_view text, const syntax::NamingContext* naming, bool allowVoid,
                                         bool voidMeansNull, bool showStructure,
                                         const typeref::ITypeContext* typeContext, int32_t nameStyle) {
    if (text.empty())
        return {};
    if (controlflow::PHPDoc::IsKnownType(text) || EqualsIgnoreCase(text, u"static") ||
        EqualsIgnoreCase(text, u"parent") || EqualsIgnoreCase(text, u"self"))
        return std::u16string(text);
    // Splitting comes before parsing, so each side is shortened by its own call, which finds no
    // ampersand left and goes no deeper.
    if (text.find(u'&') != std::u16string_view::npos) {
        std::u16string result;
        std::size_t start = 0;
        // For "A&B", of length 3, the parts start at 0 and 2; the last end is 3, start becomes 4
        // and the loop stops. Empty parts are skipped, so "&A" gives just A's result.
        while (start <= text.size()) {
            std::size_t end = text.find(u'&', start);
            if (end == std::u16string_view::npos)
                end = text.size();
            const std::u16string_view part = text.substr(start, end - start);
            if (!part.empty()) {
                if (!result.empty())
                    result += u'&';
                result += ShortenNames(part, naming, allowVoid, voidMeansNull, showStructure, typeContext, nameStyle);
            }
            start = end + 1;
        }
        return result;
    }
    // The parser reads void as a type of its own; the flag only matters to
    // callers that ask void to stand for null as well.
    (void)allowVoid;
    // The mask's meaning depends on this table, so the same table must parse the text, supply the
    // null bit and print the result.
    controlflow::typeref::TypeRefContext table;
    const typeref::ITypeContext* context =
        typeContext ? typeContext : &controlflow::typeref::TypeContextExtensions::EmptyGlobal();
    typeref::TypeRefMask mask = controlflow::typeref::TypeRefMaskParser::GetTypeMask(table, text, naming, context);
    // The text is searched again for void because the mask alone doesn't tell this step that void
    // was written.
    if (voidMeansNull && NamesVoid(text))
        mask = mask | table.GetNullTypeMask();
    if (!mask.HasTypeBits())
        return {};
    controlflow::typeref::TypeRefContext::ToStringProperties props;
    // The two array settings are always opposites, both driven by showStructure.
    props.PlainArrays = !showStructure;
    props.ShowStructure = showStructure;
    props.NullStyle = 2;
    props.NamingContext = naming;
    props.NameStyle = static_cast<uint8_t>(nameStyle);
    return table.ToString(mask, props, 3);
}

} // namespace quorvale::php::nodes

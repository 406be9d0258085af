/*
 * Builds the rest of a `namespace` declaration from the folders between the workspace folder and
 * the file. The token side runs backwards from the caret: keyword, optional `declare`, opening
 * tag, where each step hands the next one the index to go on from. The path side then cuts the
 * workspace folder off the file name and turns the remaining folders into name parts. Text is
 * written after both sides have succeeded, so a refusal leaves it empty.
 */
#include "codesense/compose/ComposeNamespaceCompletion.h"

#include "codesense/compose/ComposeTokens.h"
#include "support/ClientUri.h"
#include "syntax/SyntaxFacts.h"
#include "text/Unicode.h"
#include "types/PathUtils.h"

#include <vector>

namespace quorvale::php::codesense::compose {

using syntax::TokenCategory;
using syntax::Tokens;

int32_t ComposeNamespaceCompletion::ConsumeNamespace(parser::TokensBuffer& tokens, int32_t index) {
    // Just one white space token may stand between the keyword and the caret. With the opening tag
    // at 0, `namespace` at 1 and the white space at 2, the result is 0, the tag itself.
    if (tokens[index].Category != TokenCategory::WhiteSpace || tokens[index - 1].Token != Tokens::T_NAMESPACE)
        return -1;
    return index - 2;
}

int32_t ComposeNamespaceCompletion::ConsumeDeclare(parser::TokensBuffer& tokens, int32_t index) {
    int32_t i = index;
    // Gives the nearest token that is not blank and leaves `i` one before it, so successive calls
    // read the statement from its end to its start.
    auto next = [&]() {
        while (ComposeTokens::IsBlank(tokens[i]))
            --i;
        return tokens[i--].Token;
    };
    if (next() != Tokens::T_SEMI || next() != Tokens::T_RPAREN)
        return index;
    // For `declare(strict_types=1);` the `;` and `)` are already read; this passes `1`, `=` and
    // the name up to `(`. A second `)` or a `;` means another kind of statement, and the untouched
    // `index` lets the caller try the opening tag from there.
    for (;;) {
        const Tokens token = next();
        if (token == Tokens::T_LPAREN)
            break;
        if (token == Tokens::T_RPAREN || token == Tokens::T_SEMI || token == Tokens::END)
            return index;
    }
    return next() == Tokens::T_DECLARE ? i : index;
}

int32_t ComposeNamespaceCompletion::ConsumeOpenTag(parser::TokensBuffer& tokens, int32_t index) {
    int32_t i = index;
    while (ComposeTokens::IsBlank(tokens[i]))
        --i;
    return tokens[i].Token == Tokens::T_OPEN_TAG ? i : -1;
}

std::u16string ComposeNamespaceCompletion::GuessNamespace(std::u16string_view relativePath) {
    std::vector<std::u16string> segments;
    controlflow::PathSegmentEnumerator enumerator = controlflow::PathUtils::EnumerateSegments(relativePath);
    while (enumerator.MoveNext()) {
        std::u16string_view segment = enumerator.Current();
        // The first character is read below, so an empty segment must not get that far.
        if (segment.empty())
            continue;
        std::u16string part(segment);
        if (part[0] >= u'a' && part[0] <= u'z')
            part[0] = static_cast<char16_t>(part[0] - u'a' + u'A');
        segments.push_back(std::move(part));
    }
    // `src/models/User.php` has become `Src`, `Models`, `User.php` here and leaves `Src\Models`. A
    // lone file name leaves no segment, and the result is empty.
    if (!segments.empty())
        segments.pop_back(); // the file name
    // A namespace of one part is read as one word, and `__halt_compiler` is
    // the one keyword the declaration does not take as a name.
    if (segments.size() == 1 && text::EqualsIgnoreAsciiCase(segments[0], u"__halt_compiler"))
        return {};
    std::u16string result;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // A folder may be called anything; a namespace part must be a name,
        // and "namespace\..." reads as a relative name.
        if (!syntax::SyntaxFacts::IsValidIdentifier(segments[i], false) ||
            (i == 0 && text::EqualsIgnoreAsciiCase(segments[i], u"namespace")))
            return {};
        if (i > 0)
            result.push_back(u'\\');
        result += segments[i];
    }
    return result;
}

bool ComposeNamespaceCompletion::TryCompose(parser::TokensBuffer& tokens, int32_t index, std::u16string_view fileName,
                                            std::u16string_view folderPath, std::u16string& text) {
    text.clear();
    if (fileName.empty() || folderPath.empty())
        return false;
    int32_t position = ConsumeNamespace(tokens, index);
    if (position < 0)
        return false;
    // This step cannot fail: without a `declare` the position stays, and the opening tag check
    // decides alone.
    position = ConsumeDeclare(tokens, position);
    if (ConsumeOpenTag(tokens, position) < 0)
        return false;
    // The workspace's own comparison, so that a file the workspace places
    // in the folder gets the folder's namespace and no other does.
    constexpr text::StringComparison comparison = languageserver::textdocument::ClientUri::kPathsIgnoreCase
                                                      ? text::StringComparison::OrdinalIgnoreCase
                                                      : text::StringComparison::Ordinal;
    std::u16string relative;
    if (!controlflow::PathUtils::IsSubPath(folderPath, fileName, relative, comparison))
        return false;
    // Empty also for a file directly in the folder, whose relative path has no folder segment.
    std::u16string name = GuessNamespace(relative);
    if (name.empty())
        return false;
    text = u" " + name + u";";
    return true;
}

} // namespace quorvale::php::codesense::compose

/*
 * Reads a qualified name leftwards, alternating between name parts and separators. The flag
 * expectName tells which of the two may come next, and the loop ends at the first token that does
 * not fit, comments aside. The parts are then turned into source order: the last is the base name
 * and the others are its namespaces. The index ends up left of the leftmost token accepted, not of
 * comments passed after it.
 */
#include "codesense/parser/rules/QualifiedNameRule.h"

#include "codesense/parser/Parser.h"
#include "syntax/ast/NodeArena.h"

#include <algorithm>
#include <vector>

namespace quorvale::php::codesense::parser::rules {

using syntax::Span;
using syntax::TokenCategory;
using syntax::Tokens;

// TryParse uses this list in two ways: to accept such a word left of a separator, and to refuse a
// name that would begin with one.
bool QualifiedNameRule::IsNonStringFQNToken(Tokens token) noexcept {
    switch (token) {
    case Tokens::T_EVAL:
    case Tokens::T_PRINT:
    case Tokens::T_PUBLIC:
    case Tokens::T_PRIVATE:
    case Tokens::T_FINAL:
    case Tokens::T_ABSTRACT:
    case Tokens::T_IF:
    case Tokens::T_FOR:
    case Tokens::T_DO:
    case Tokens::T_WHILE:
    case Tokens::T_SWITCH:
    case Tokens::T_DEFAULT:
    case Tokens::T_CONST:
    case Tokens::T_FUNCTION:
    case Tokens::T_STATIC:
    case Tokens::T_GLOBAL:
    case Tokens::T_PROTECTED:
    case Tokens::T_CLASS:
    case Tokens::T_TRAIT:
    case Tokens::T_INTERFACE:
    case Tokens::T_LIST:
    case Tokens::T_ARRAY:
        return true;
    default:
        return false;
    }
}

bool QualifiedNameRule::TryParse(Parser& parser, int32_t& index, RuleValue& value) const {
    int32_t i = index;
    // Whitespace is skipped only here, right of the name; inside the name it ends the loop.
    while (i >= 1 && parser.Token(i).Category == TokenCategory::WhiteSpace)
        --i;
    std::vector<std::u16string_view> parts; // right to left
    bool expectName = true;
    bool first = true;
    bool endNoted = false;
    Span last = Span::Invalid();
    int32_t end = 0;
    int32_t leftMost = -1;
    for (; i >= 0; --i, first = false) {
        const TokenInfo token = parser.Token(i);
        // The keyword can only be the leftmost part, so the loop stops. expectName stays true, and
        // namespace\A therefore gets the same flag as a name with a leading separator.
        if (expectName && token.Token == Tokens::T_NAMESPACE) {
            parts.push_back(parser.Text(token.Span));
            if (!endNoted) {
                endNoted = true;
                last = token.Span;
                end = token.Span.End();
            }
            leftMost = i;
            break;
        }
        if ((expectName && (token.Token == Tokens::T_STRING || token.Token == Tokens::T_CLONE)) ||
            (!first && expectName && IsNonStringFQNToken(token.Token))) {
            parts.push_back(parser.Text(token.Span));
            if (!endNoted) {
                endNoted = true;
                last = token.Span;
                end = token.Span.End();
            }
            expectName = false;
            leftMost = i;
        } else if ((!expectName || first) && token.Token == Tokens::T_NS_SEPARATOR) {
            if (!endNoted) {
                endNoted = true;
                // In "A\" the base name is still empty, so its span has no length and sits right
                // after the separator, where the next letter would go.
                last = Span(token.Span.End(), 0);
                end = token.Span.End();
            }
            if (first)
                parts.push_back(std::u16string_view());
            expectName = true;
            leftMost = i;
        } else if (token.Category == TokenCategory::Comment || token.Category == TokenCategory::LineComment) {
            continue;
        } else {
            break;
        }
    }
    // This refuses list\A but lets A\list\B and \list\A through, since their leftmost tokens are a
    // plain name and a separator.
    if (parts.empty() || leftMost < 0 || IsNonStringFQNToken(parser.Token(leftMost).Token))
        return false;
    std::reverse(parts.begin(), parts.end());
    std::vector<syntax::Name> namespaces;
    for (std::size_t p = 0; p + 1 < parts.size(); ++p)
        namespaces.emplace_back(parts[p]);
    // expectName is still true when the leftmost token was a separator: \A\B gives base name B,
    // namespace A and a true flag, while A\B gives false.
    syntax::QualifiedName name(syntax::Name(parts.back()), std::move(namespaces), expectName);
    const int32_t start = parser.Token(leftMost).Span.Start();
    auto* info = parser.Arena().New<QualifiedNameInfo>(std::move(name), Span(start, end - start), last);
    value = static_cast<const QualifiedNameInfo*>(info);
    index = leftMost - 1;
    return true;
}

} // namespace quorvale::php::codesense::parser::rules

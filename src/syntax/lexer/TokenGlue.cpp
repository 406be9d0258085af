/*
 * Settles whether two texts need a space between them by lexing them joined and spaced and
 * comparing the two token lists. MayGlue looks only at the characters at the seam and at a leading
 * comment mark, so WouldGlue runs it first and builds strings only for the pairs it lets through.
 */
#include "syntax/lexer/TokenGlue.h"

#include "syntax/lexer/Lexer.h"
#include "text/Unicode.h"

#include <string>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {

namespace {

bool NeverGlues(char16_t c) noexcept {
    switch (c) {
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u',':
    case u';':
        return true;
    default:
        return text::IsWhiteSpace(c);
    }
}

using Lexed = std::vector<std::pair<Tokens, std::u16string_view>>;

// The lexer starts inside PHP code, so no open tag is needed. The views in the result point into
// `code`, which must outlive them.
Lexed Lex(std::u16string_view code, LanguageFeatures features) {
    Lexed tokens;
    Lexer lexer(code, {}, nullptr, features, {}, 0, LexicalStates::ST_IN_SCRIPTING);
    for (Tokens token; (token = lexer.GetNextToken()) != Tokens::END;) {
        // Dropped so that the added space is no difference by itself: "1" and ".5" give one token
        // joined and two spaced, while "$a" and "=" give the same two either way.
        if (token == Tokens::T_WHITESPACE)
            continue;
        Span span = lexer.TokenPosition();
        tokens.emplace_back(
            token, code.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())));
    }
    return tokens;
}

} // namespace

bool TokenGlue::MayGlue(std::u16string_view left, std::u16string_view right) noexcept {
    if (left.empty() || right.empty())
        return false;
    // A line comment takes in whatever follows it on its line.
    if (left.front() == u'#' || left.starts_with(u"//"))
        return true;
    return !NeverGlues(left.back()) && !NeverGlues(right.front());
}

bool TokenGlue::WouldGlue(std::u16string_view left, std::u16string_view right, LanguageFeatures features) {
    return MayGlue(left, right) && LexesDifferently(left, right, features);
}

bool TokenGlue::LexesDifferently(std::u16string_view left, std::u16string_view right, LanguageFeatures features) {
    std::u16string glued;
    glued.reserve(left.size() + right.size() + 1);
    glued.append(left).append(right);
    std::u16string spaced(left);
    spaced.append(u" ").append(right);
    return Lex(glued, features) != Lex(spaced, features);
}

} // namespace quorvale::php::syntax

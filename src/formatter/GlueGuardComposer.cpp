#include "formatter/GlueGuardComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "syntax/lexer/Lexer.h"
#include "text/Unicode.h"

#include <utility>
#include <vector>

namespace quorvale::php::formatter {

using syntax::Span;
using syntax::Tokens;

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

Lexed Lex(std::u16string_view code, syntax::LanguageFeatures features) {
    Lexed tokens;
    syntax::Lexer lexer(code, {}, nullptr, features, {}, 0, syntax::LexicalStates::ST_IN_SCRIPTING);
    for (Tokens token; (token = lexer.GetNextToken()) != Tokens::END;) {
        if (token == Tokens::T_WHITESPACE)
            continue;
        Span span = lexer.TokenPosition();
        tokens.emplace_back(
            token, code.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())));
    }
    return tokens;
}

} // namespace

bool GlueGuardComposer::ReadsAsCode(Tokens token) noexcept {
    switch (token) {
    case Tokens::T_ENCAPSED_AND_WHITESPACE:
    case Tokens::T_START_HEREDOC:
    case Tokens::T_END_HEREDOC:
    case Tokens::T_CURLY_OPEN:
    case Tokens::T_DOLLAR_OPEN_CURLY_BRACES:
    case Tokens::T_STRING_VARNAME:
    case Tokens::T_NUM_STRING:
    case Tokens::T_DOUBLE_QUOTES:
    case Tokens::T_BACKQUOTE:
    case Tokens::T_SINGLE_QUOTES:
    case Tokens::T_CLOSE_TAG:
    case Tokens::T_INLINE_HTML:
    case Tokens::T_OPEN_TAG:
    case Tokens::T_OPEN_TAG_WITH_ECHO:
    case Tokens::END:
        return false;
    default:
        return true;
    }
}

bool GlueGuardComposer::MayGlue(std::u16string_view left, std::u16string_view right) noexcept {
    if (left.empty() || right.empty())
        return false;
    // A line comment takes in whatever follows it on its line.
    if (left.front() == u'#' || left.starts_with(u"//"))
        return true;
    return !NeverGlues(left.back()) && !NeverGlues(right.front());
}

bool GlueGuardComposer::WouldGlue(std::u16string_view left, std::u16string_view right,
                                  syntax::LanguageFeatures features) {
    return MayGlue(left, right) && LexesDifferently(left, right, features);
}

bool GlueGuardComposer::LexesDifferently(std::u16string_view left, std::u16string_view right,
                                         syntax::LanguageFeatures features) {
    std::u16string glued;
    glued.reserve(left.size() + right.size() + 1);
    glued.append(left).append(right);
    std::u16string spaced(left);
    spaced.append(u" ").append(right);
    return Lex(glued, features) != Lex(spaced, features);
}

void GlueGuardComposer::ConsumeToken(Tokens token, std::u16string_view text, Span span) {
    if (token == Tokens::T_WHITESPACE) {
        if (!text.empty())
            separated_ = true;
        WrapperComposer::ConsumeToken(token, text, span);
        return;
    }
    if (!text.empty()) {
        // A token without a source position may have had anything around it.
        bool apartInSource =
            !previousSpan_.IsValid() || !span.IsValid() || helpers::SpanUtils::End(previousSpan_) < span.Start();
        if (!separated_ && apartInSource && ReadsAsCode(previousToken_) && ReadsAsCode(token) &&
            WouldGlue(previousText_, text, features_))
            WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, u" ", Span::Invalid());
        previousText_ = text;
        previousSpan_ = span;
        previousToken_ = token;
        separated_ = false;
    }
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter

/*
 * Passes tokens on and puts a single space between two that stood apart in the source, have lost
 * their white space and would lex differently when joined. The state describes the last token with
 * text, and separated_ tells whether non-empty white space followed it.
 */
#include "formatter/GlueGuardComposer.h"

#include "formatter/helpers/SpanUtils.h"

namespace quorvale::php::formatter {

using syntax::Span;
using syntax::Tokens;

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
        // Only a view is kept, so the text must stay alive until the next non-empty token has been
        // compared.
        previousText_ = text;
        previousSpan_ = span;
        previousToken_ = token;
        separated_ = false;
    }
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter

/*
 * Watches the token stream, printing from the first token that starts in the selection through the
 * one that reaches its end. White space seen beforehand is held in case the range starts next.
 */
#include "formatter/TokenPrintingComposer.h"

#include "formatter/helpers/SpanUtils.h"

namespace quorvale::php::formatter {

using helpers::SpanUtils;
using syntax::Span;
using syntax::Tokens;

void TokenPrintingComposer::ConsumeToken(Tokens token, std::u16string_view text, Span span) {
    if (span.IsValid()) {
        int64_t selectionEnd = SpanUtils::End(selection_);
        // The test on the output start lets printing begin only once.
        if (!printing_ && outputStart_ < 0 && selection_.Start() <= span.Start() && span.Start() < selectionEnd) {
            printing_ = true;
            outputStart_ = previous_.IsValid() ? SpanUtils::End(previous_) : span.Start();
            builder_.append(pending_);
            pending_.clear();
        }
        // The last token is printed whole: with a selection of 10 to 20, a token from 18 to 25
        // ends the output at 25.
        if (printing_ && SpanUtils::End(span) >= selectionEnd) {
            printing_ = false;
            outputEnd_ = SpanUtils::End(span);
            builder_.append(text);
            previous_ = span;
            return;
        }
        // White space in front of the range is printed from the pending
        // text, so the replaced region starts after the last other token.
        if (token != Tokens::T_WHITESPACE)
            previous_ = span;
    }
    if (printing_)
        builder_.append(text);
    else if (token == Tokens::T_WHITESPACE)
        pending_.append(text);
    else
        pending_.clear();
}

Span TokenPrintingComposer::SourceCodeSpan() {
    // Fails if printing never began or never reached the selection's end.
    if (outputStart_ >= 0 && outputStart_ <= outputEnd_)
        return SpanUtils::FromBounds(outputStart_, outputEnd_);
    return Span::Invalid();
}

} // namespace quorvale::php::formatter

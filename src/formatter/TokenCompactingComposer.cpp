/*
 * Holds back tokens of one code, merging their texts and spans, and passes the merged token on
 * when a token of another code arrives. An empty held text means that no run is open.
 */
#include "formatter/TokenCompactingComposer.h"

#include "formatter/helpers/SpanUtils.h"

namespace quorvale::php::formatter {

using helpers::SpanUtils;
using syntax::Span;

void TokenCompactingComposer::ConsumeToken(syntax::Tokens token, std::u16string_view text, Span span) {
    if (token == code_) {
        if (text_.empty())
            text_ = text;
        else if (text_.data() + text_.size() == text.data())
            text_ = std::u16string_view(text_.data(), text_.size() + text.size()); // adjacent in the source
        else
            text_ = texts_->Store(text_, text);
        // Spans 3 to 5 and 5 to 9 give 3 to 9. A piece without a valid span leaves the run's span
        // as it was.
        span_ = span_.IsValid() && span.IsValid() ? SpanUtils::FromBounds(span_.Start(), SpanUtils::End(span))
                : span_.IsValid()                 ? span_
                                                  : span;
        return;
    }
    // The run goes out before the token that ended it, which keeps the source order.
    if (!text_.empty()) {
        std::u16string_view flushed = text_;
        Span flushedSpan = span_;
        text_ = {};
        span_ = Span::Invalid();
        WrapperComposer::ConsumeToken(code_, flushed, flushedSpan);
    }
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter

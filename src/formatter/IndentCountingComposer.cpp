/*
 * Adds each token's text to the running line and column counts, then passes the token on
 * unchanged.
 */
#include "formatter/IndentCountingComposer.h"

namespace quorvale::php::formatter {

int32_t IndentCountingComposer::LeadingWidth(std::u16string_view text) const noexcept {
    // Summed in 64 bits so that wide tabs cannot overflow before the clamp.
    int64_t width = 0;
    for (char16_t c : text) {
        if (c == u' ')
            width += 1;
        else if (c == u'\t')
            width += tabSize_;
        else
            break;
    }
    return static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

void IndentCountingComposer::CountNextColumnAndLine(std::u16string_view text) noexcept {
    std::size_t last = text.rfind(u'\n');
    if (last == std::u16string_view::npos) {
        // Blanks after other text still add up: with a tab size of 4, the tokens "\t", "x" and " "
        // give 5.
        column_ = static_cast<int32_t>(std::min<int64_t>(int64_t(column_) + LeadingWidth(text), INT32_MAX));
        return;
    }
    for (char16_t c : text)
        if (c == u'\n')
            ++line_;
    // A break discards the old column: "a\n  b" gives 2.
    column_ = LeadingWidth(text.substr(last + 1));
}

void IndentCountingComposer::ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) {
    CountNextColumnAndLine(text);
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter

/*
 * Holds one unbroken run of tokens, those of the lines from firstLine_ to lastLine_, and lengthens
 * it a line at a time at whichever end an index falls outside. The tokens are copied, because the
 * buffer may reuse the memory behind its answer for the next line.
 */
#include "syntax/lexer/LineTokensCursor.h"

#include <algorithm>

namespace quorvale::php::codesense::parser {

LineTokensCursor::LineTokensCursor(TokensBuffer& buffer, int32_t position) : buffer_(buffer) {
    buffer_.Snapshot()->TryGetLineAtPosition(position, firstLine_);
    lastLine_ = firstLine_;
    TokensBuffer::LineTokens tokens = buffer_.TokensOfLine(firstLine_);
    first_ = tokens.First;
    tokens_.assign(tokens.Tokens.begin(), tokens.Tokens.end());
}

int32_t LineTokensCursor::IndexAt(int32_t position) {
    int32_t index = first_;
    TokenInfo token;
    while ((token = (*this)[index]).Token != syntax::Tokens::END && token.Span.End() <= position)
        ++index;
    if (token.Token == syntax::Tokens::END)
        index = std::max(index - 1, 0);
    return index;
}

TokenInfo LineTokensCursor::operator[](int32_t index) {
    // Lines put in front lower first_: when it is 12 and the line before holds 5 tokens, it
    // becomes 7, and index 9 is then tokens_[2].
    while (index < first_ && firstLine_ > 0) {
        TokensBuffer::LineTokens tokens = buffer_.TokensOfLine(--firstLine_);
        tokens_.insert(tokens_.begin(), tokens.Tokens.begin(), tokens.Tokens.end());
        first_ = tokens.First;
    }
    while (index >= End() && lastLine_ < buffer_.Snapshot()->Count()) {
        TokensBuffer::LineTokens tokens = buffer_.TokensOfLine(++lastLine_);
        tokens_.insert(tokens_.end(), tokens.Tokens.begin(), tokens.Tokens.end());
    }
    if (index < first_ || index >= End())
        return TokenInfo{};
    return tokens_[static_cast<size_t>(index - first_)];
}

} // namespace quorvale::php::codesense::parser

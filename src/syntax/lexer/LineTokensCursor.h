// The tokens around a position of a token buffer, by index, read line by line.
#pragma once

#include "syntax/lexer/TokenInfo.h"
#include "syntax/lexer/TokensBuffer.h"

#include <cstdint>
#include <vector>

namespace quorvale::php::codesense::parser {

/// Reads the buffer's tokens by their indices, but only those of the lines it
/// is asked about (through `TokensBuffer::TokensOfLine`): a look at the caret
/// deep in a large file costs a few lines of tokens, and the buffer holds no
/// tokens for it. Valid while the buffer does not change.
class LineTokensCursor {
public:
    /// Starts at the line holding `position`.
    LineTokensCursor(TokensBuffer& buffer, int32_t position);

    /// The index of the token holding `position`, which lies on or after the
    /// start line; past the last token, the last one (0 without tokens), as
    /// `TokensBuffer::FindTokenIndex` answers.
    int32_t IndexAt(int32_t position);

    /// The token at `index`, reading the lines before or after as needed; the
    /// end-of-input token outside the tokens.
    TokenInfo operator[](int32_t index);

private:
    int32_t End() const noexcept { return first_ + static_cast<int32_t>(tokens_.size()); }

    TokensBuffer& buffer_;
    int32_t firstLine_ = 0;
    int32_t lastLine_ = 0;
    /// The index of the first token held.
    int32_t first_ = 0;
    std::vector<TokenInfo> tokens_;
};

} // namespace quorvale::php::codesense::parser

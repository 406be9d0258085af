// What sees the raw tokens that delimit PHP code or hold a comment.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <string_view>

namespace quorvale::php::syntax {

class PHPDocBlock;

/// Told of the open and close tags, the end of input, comments and doc
/// comments as the lexer's provider hands them out (trivia included, before
/// the parser's adapter drops them).
class ITokenObserver {
public:
    virtual ~ITokenObserver() = default;
    /// `text` is the token's source text; `docBlock` the doc block the lexer
    /// made for a doc comment (null for other tokens).
    virtual void OnToken(int32_t token, Span position, std::u16string_view text, PHPDocBlock* docBlock) = 0;
};

} // namespace quorvale::php::syntax

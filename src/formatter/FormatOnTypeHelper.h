// The stretch of code that a typed ";", "}" or ":" completes: the tokens are
// walked backwards from the typed character to the start of the enclosing
// statement, taking a whole parenthesised header or block in one step.
#pragma once

#include "syntax/Tokens.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Span.h"

#include <cstdint>

namespace quorvale::php::formatter {

class FormatOnTypeHelper {
public:
    /// `tokens` must be tokenized at least up to `end`; `currentIndex` is the
    /// index of the token holding `end` (`TokensBuffer::FindTokenIndex`).
    FormatOnTypeHelper(codesense::parser::TokensBuffer& tokens, int32_t startIndex, int32_t currentIndex,
                       int32_t end) noexcept
        : tokens_(&tokens), startIndex_(startIndex), currentIndex_(currentIndex), end_(end) {}

    /// From the first token of the statement to the typed character; never invalid.
    syntax::Span GetFormatRange();

    /// The current token's kind, then one step back (none below 0: token 0).
    syntax::Tokens Read();
    syntax::Tokens Peek();
    /// The range from the start token (the one after the current index when
    /// none was taken) through the typed character.
    syntax::Span Done();
    /// Steps back over comments and white space; the first other token stays current.
    syntax::Tokens SkipIgnored();
    void SkipParens(int32_t depth);
    void SkipBraces(int32_t depth);
    void SkipBrackets(int32_t depth);
    /// Just after a "{" was read: whether it opens a closure or `match` body,
    /// so that the statement goes on before it.
    bool ContinueAfterLeftBrace();

    int32_t StartIndex() const noexcept { return startIndex_; }
    int32_t CurrentIndex() const noexcept { return currentIndex_; }

private:
    syntax::Tokens KindAt(int32_t index);
    template <class IsOpen, class IsClose>
    void SkipPair(int32_t depth, IsOpen isOpen, IsClose isClose);

    codesense::parser::TokensBuffer* tokens_;
    int32_t startIndex_;
    int32_t currentIndex_;
    int32_t end_;
};

} // namespace quorvale::php::formatter

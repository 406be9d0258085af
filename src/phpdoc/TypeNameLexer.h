// Cuts the text of one PHPDoc type expression into tokens, one per call,
// without copying text. Spans count from the first unit of the text.
#pragma once

#include "phpdoc/TypeNameToken.h"
#include "text/Span.h"

#include <cstdint>
#include <string_view>

namespace quorvale::php::doccomments {

/// Refers to its text and must not outlive it.
class TypeNameLexer {
public:
    explicit TypeNameLexer(std::u16string_view text) noexcept : text_(text) {}

    /// Reads the next token into Token() and TokenSpan(). False at the end of the
    /// text, and also at a character that cannot start a token: then nothing
    /// moves, so every later call stops there again.
    bool MoveNext();

    TypeNameToken Token() const noexcept { return token_; }
    syntax::Span TokenSpan() const noexcept { return tokenSpan_; }

    /// The text a span covers; a span outside the text fails naming "span".
    std::u16string_view GetTokenValue(syntax::Span span) const;

    static constexpr bool IsIdentifierFirstChar(char16_t c) noexcept {
        return c == u'\\' || c == u'_' || c == u'@' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }
    static constexpr bool IsIdentifierChar(char16_t c) noexcept {
        return IsIdentifierFirstChar(c) || c == u'-' || (c >= u'0' && c <= u'9');
    }
    /// Decimal digits, letter numbers and other numbers, one code unit at a time.
    static bool IsNumber(char16_t c) noexcept;

private:
    std::u16string_view text_;
    int32_t position_ = 0;
    TypeNameToken token_ = TypeNameToken::Eof;
    syntax::Span tokenSpan_{};
};

} // namespace quorvale::php::doccomments

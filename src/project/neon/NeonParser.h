// Reads NEON configuration text (phpstan.neon and its variants) into the value
// model. Stateless; every parse has its own lexer and tokenizer. Errors throw
// `NeonParseException`; nothing partial is answered.
#pragma once

#include "project/neon/NeonParseException.h"
#include "project/neon/NeonValues.h"

#include <string_view>

namespace quorvale::neon::parser {

// `Eof` prints as "EOF" (the C library owns that name as a macro).
enum class NeonTokens { Eof = 0, Char = 1, String = 2, Literal = 3, Comment = 4, Newline = 5, Whitespace = 6 };

/// The kind's name as messages print it.
const char* NeonTokenName(NeonTokens kind) noexcept;

class NeonParser {
public:
    /// Nested blocks, braces and entities deeper than this fail the parse.
    static constexpr int MaxDepth = 200;

    /// A `Block`, an `Entity` or a literal.
    static model::NeonValuePtr Parse(std::u16string_view text);
};

/// Text utilities of the reader (ASCII letters only).
struct StringUtils {
    static bool AllLetters(std::u16string_view text) noexcept;
    static bool AllLC(std::u16string_view text) noexcept;
    static bool AllUC(std::u16string_view text) noexcept;
    static bool FirstUC(std::u16string_view text) noexcept;
    static bool IsValidKeyword(std::u16string_view text) noexcept;
    /// ")" ">" "]" "}" for "(" "<" "[" "{"; any other character is an argument error.
    static char16_t ClosingBrace(char16_t open);
    /// From `start`, the longest run of characters in `set`; empty past the end.
    static std::u16string_view SubStringOfAny(std::u16string_view text, std::size_t start, std::u16string_view set);
    static std::u16string_view CommonPrefix(std::u16string_view a, std::u16string_view b) noexcept;
};

} // namespace quorvale::neon::parser

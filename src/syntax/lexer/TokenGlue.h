// Whether two texts written side by side without white space would lex as
// other tokens: "1 . 5" is not "1.5", "- -$a" is not "--$a", "$a - -1" is
// not "$a--1". The formatter and the code rewrites both ask it.
#pragma once

#include "syntax/LanguageFeatures.h"

#include <string_view>

namespace quorvale::php::syntax {

class TokenGlue {
public:
    TokenGlue() = delete;

    /// `MayGlue` and `LexesDifferently`: the lexer decides, the quick test
    /// spares it the pairs that cannot glue.
    static bool WouldGlue(std::u16string_view left, std::u16string_view right, LanguageFeatures features);
    /// Whether `left` directly followed by `right` lexes, in PHP code, other
    /// than the two with a space between them.
    static bool LexesDifferently(std::u16string_view left, std::u16string_view right, LanguageFeatures features);
    /// False only where no pair can glue: one side is a bracket, a comma, a
    /// semicolon or white space, and the left is no line comment.
    static bool MayGlue(std::u16string_view left, std::u16string_view right) noexcept;
};

} // namespace quorvale::php::syntax

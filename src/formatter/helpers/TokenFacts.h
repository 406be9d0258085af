// Which words are PHP keywords, and with which token code.
#pragma once

#include "syntax/Tokens.h"

#include <string_view>

namespace quorvale::php::formatter::helpers {

/// The table ignores letter case, so a method named List maps to T_LIST.
/// Words outside it (fn, die, self, parent, true) are names here.
class TokenFacts {
public:
    TokenFacts() = delete;
    static constexpr int KeywordCount = 77;
    /// The keyword code of `text`, or false.
    static bool TryGetKeyword(std::u16string_view text, syntax::Tokens& token) noexcept;
    /// Whether `token` is the code of one of the table's words.
    static bool IsKeywordCode(syntax::Tokens token) noexcept;
};

} // namespace quorvale::php::formatter::helpers

// What the composers share: token texts and the test that a text is one PHP name.
#pragma once

#include "syntax/lexer/TokensBuffer.h"

#include <string>
#include <string_view>

namespace quorvale::php::codesense::compose {

class ComposeTokens {
public:
    ComposeTokens() = delete;

    /// The token's text; empty when it has none.
    static std::u16string Text(parser::TokensBuffer& tokens, const parser::TokenInfo& token);
    /// The whole text lexes, in PHP code, as a single `T_STRING`: an
    /// identifier that is no keyword.
    static bool IsPlainName(std::u16string_view text);
    /// Comments and white space, which the walks pass over.
    static bool IsBlank(const parser::TokenInfo& token) noexcept;
};

} // namespace quorvale::php::codesense::compose

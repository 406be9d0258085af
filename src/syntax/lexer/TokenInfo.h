// One token of a token buffer.
#pragma once

#include "syntax/TokenCategory.h"
#include "syntax/Tokens.h"
#include "text/Span.h"

#include <cstdint>

namespace quorvale::php::codesense::parser {

struct TokenInfo {
    syntax::Tokens Token = syntax::Tokens::END;
    /// Absolute in the snapshot.
    syntax::Span Span;
    /// The line during whose lexing the token was produced.
    int32_t Line = 0;
    syntax::TokenCategory Category = syntax::TokenCategory::Unknown;

    friend bool operator==(const TokenInfo&, const TokenInfo&) = default;
};

} // namespace quorvale::php::codesense::parser

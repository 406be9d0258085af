// Internal: the name and fixed spelling of every named token code.
#pragma once

#include "syntax/Tokens.h"

#include <span>
#include <string_view>

namespace quorvale::php::syntax::detail {

struct TokenEntry {
    Tokens code;
    const char* name;
    const char16_t* text; // null when the token has no fixed spelling
};

/// The entry of a named token code, or null for an unnamed code.
const TokenEntry* FindTokenEntry(Tokens token) noexcept;
/// Every named token code, ordered by code.
std::span<const TokenEntry> AllTokenEntries() noexcept;

} // namespace quorvale::php::syntax::detail

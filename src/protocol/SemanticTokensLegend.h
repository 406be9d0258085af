/*
 * Holds two optional lists of names and binds them to the JSON keys of the semantic tokens legend.
 */
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct SemanticTokensLegend {
    // An encoded token gives its type as an index into this list, so the order is part of the
    // contract.
    std::optional<std::vector<std::u16string>> TokenTypes;
    // Encoded modifiers are bit flags by position here: the third entry is bit 2, value 4.
    std::optional<std::vector<std::u16string>> TokenModifiers;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("tokenTypes", &SemanticTokensLegend::TokenTypes),
                          jsonrpc::Member("tokenModifiers", &SemanticTokensLegend::TokenModifiers)};
    }
};

} // namespace quorvale::languageserver::protocol

/*
 * Carries the characters that make a client ask for signature help.
 */
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

struct SignatureHelpOptions {
    // Each entry is a single UTF-16 unit, so a character needing a surrogate pair does not fit.
    std::optional<std::vector<char16_t>> TriggerCharacters;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("triggerCharacters", &SignatureHelpOptions::TriggerCharacters)};
    }
};

} // namespace quorvale::languageserver::protocol

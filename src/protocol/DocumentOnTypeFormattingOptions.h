/*
 * Names the typed characters after which the editor should ask for formatting: one required first
 * character and an optional list of more.
 */
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

struct DocumentOnTypeFormattingOptions {
    // Holds a single UTF-16 code unit; U+0000 is only the starting value.
    char16_t FirstTriggerCharacter = u'\0';
    std::optional<std::vector<char16_t>> MoreTriggerCharacter;

    static constexpr auto JsonMembers() {
        using jsonrpc::Member;
        return std::tuple{Member("firstTriggerCharacter", &DocumentOnTypeFormattingOptions::FirstTriggerCharacter),
                          Member("moreTriggerCharacter", &DocumentOnTypeFormattingOptions::MoreTriggerCharacter)};
    }
};

} // namespace quorvale::languageserver::protocol

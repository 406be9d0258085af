/*
 * Describes the completion support a server announces, mapping each field to its JSON name for the
 * shared serializer.
 */
#pragma once

#include "protocol/CompletionItemOptions.h"
#include "support/JsonMember.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

struct CompletionOptions {
    // Each trigger is one UTF-16 code unit, so a sequence such as -> can be listed only by a
    // single unit of it.
    std::optional<std::vector<char16_t>> TriggerCharacters;
    std::optional<CompletionItemOptions> CompletionItem;
    bool ResolveProvider = false;

    static constexpr auto JsonMembers() {
        using jsonrpc::Member;
        return std::tuple{Member("triggerCharacters", &CompletionOptions::TriggerCharacters),
                          Member("completionItem", &CompletionOptions::CompletionItem),
                          Member("resolveProvider", &CompletionOptions::ResolveProvider)};
    }
};

} // namespace quorvale::languageserver::protocol

// How and by which character a completion was started.
#pragma once

#include "protocol/CompletionTriggerKind.h"
#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct CompletionContext {
    CompletionTriggerKind triggerKind{};
    // Under the protocol this is set only when typing a trigger character started the completion.
    std::optional<std::u16string> triggerCharacter;

    // The quoted names are the wire names, so renaming a field leaves the JSON unchanged.
    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("triggerKind", &CompletionContext::triggerKind),
                          jsonrpc::Member("triggerCharacter", &CompletionContext::triggerCharacter)};
    }
};

} // namespace quorvale::languageserver::protocol

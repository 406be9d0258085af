// How a completion was started.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class CompletionTriggerKind : int32_t {
    Invoked = 1,
    TriggerCharacter = 2,
    TriggerForIncompleteCompletions = 3,
};

} // namespace quorvale::languageserver::protocol

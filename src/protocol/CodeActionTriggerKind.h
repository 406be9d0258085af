// Why the editor asks for code actions.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class CodeActionTriggerKind : int32_t {
    Invoked = 1,
    Automatic = 2,
};

} // namespace quorvale::languageserver::protocol

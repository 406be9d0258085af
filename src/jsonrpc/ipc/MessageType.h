// The first byte of every message body on the engine's pipe.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::ipc {

enum class MessageType : uint8_t {
    Request = 0,
    Response = 1,
};

} // namespace quorvale::languageserver::ipc

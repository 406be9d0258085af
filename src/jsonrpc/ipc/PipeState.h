// The life of one pipe connection; Closed and Faulted are final.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::ipc {

enum class PipeState : uint8_t {
    NotOpened = 0,
    Connected = 1,
    Closed = 2,
    Faulted = 3,
};

} // namespace quorvale::languageserver::ipc

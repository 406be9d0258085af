// The kind of a message to the user or to the client's log.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::jsonrpc {

enum class MessageType : int32_t {
    Error = 1,
    Warning = 2,
    Info = 3,
    Log = 4,
};

} // namespace quorvale::languageserver::jsonrpc

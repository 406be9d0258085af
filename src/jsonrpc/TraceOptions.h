// How much the server traces, as the editor asked at "initialize".
#pragma once

#include <cstdint>

namespace quorvale::languageserver {

enum class TraceOptions : int32_t {
    Off = 0,
    Messages = 1,
    Verbose = 2,
};

} // namespace quorvale::languageserver

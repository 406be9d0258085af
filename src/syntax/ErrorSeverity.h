// How serious a reported problem is.
#pragma once

#include <cstdint>

namespace quorvale::php::syntax {

enum class ErrorSeverity : int32_t {
    Information = 0,
    Warning = 1,
    Error = 2,
    FatalError = 3,
};

} // namespace quorvale::php::syntax

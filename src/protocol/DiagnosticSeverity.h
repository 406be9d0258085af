// How serious a diagnostic is. `Ignored` is the server's own value for a
// diagnostic that the settings switched off.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class DiagnosticSeverity : int32_t {
    Error = 1,
    Warning = 2,
    Information = 3,
    Hint = 4,
    Ignored = 127,
};

} // namespace quorvale::languageserver::protocol

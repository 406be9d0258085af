// Extra rendering hints of a diagnostic.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class DiagnosticTag : int32_t {
    Unnecessary = 1,
    Deprecated = 2,
};

} // namespace quorvale::languageserver::protocol

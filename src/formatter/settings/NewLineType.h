// The line break the formatter writes; Inherit keeps the document's own.
#pragma once

#include <cstdint>

namespace quorvale::php::formatter::settings {

enum class NewLineType : int32_t {
    Inherit = 0,
    CR = 1,
    LF = 2,
    CRLF = 3,
};

} // namespace quorvale::php::formatter::settings

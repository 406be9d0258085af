// How continued lines of a multi-line expression are indented.
#pragma once

#include <cstdint>

namespace quorvale::php::formatter::settings {

enum class MultilineExpression : int32_t {
    None = 0,
    Leave = 1,
    Indent = 2,
    NewIndent = 3,
};

} // namespace quorvale::php::formatter::settings

// The letter case of the constants true, false and null.
#pragma once

#include <cstdint>

namespace quorvale::php::formatter::settings {

enum class Casing : int32_t {
    Uppercase = 0,
    Lowercase = 1,
    Keep = 2,
};

} // namespace quorvale::php::formatter::settings

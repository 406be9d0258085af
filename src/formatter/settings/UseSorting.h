// How use statements are sorted.
#pragma once

#include <cstdint>

namespace quorvale::php::formatter::settings {

enum class UseSorting : int32_t {
    Off = 0,
    Alphabetic = 1,
    ByLength = 2,
};

} // namespace quorvale::php::formatter::settings

// When the items of a list are put on lines of their own.
#pragma once

#include <cstdint>

namespace quorvale::php::formatter::settings {

enum class Wrap : int32_t {
    Off = 0,
    Normal = 1,
    OnEveryItem = 2,
    Always = 3,
};

} // namespace quorvale::php::formatter::settings

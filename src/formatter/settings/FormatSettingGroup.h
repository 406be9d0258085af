// The group a formatting setting is listed under.
#pragma once

#include <cstdint>

namespace quorvale::php::formatter::settings {

enum class FormatSettingGroup : int32_t {
    General = 0,
    Indentation = 1,
    Spacing = 2,
    NewLines = 3,
    Wrapping = 4,
    Conversions = 5,
    BlankLines = 6,
};

} // namespace quorvale::php::formatter::settings

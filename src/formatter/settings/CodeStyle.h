// The named bundles of setting values a user picks with one option. Count ends the list.
#pragma once

#include <cstdint>

namespace quorvale::php::formatter::settings {

enum class CodeStyle : int32_t {
    Off = 0,
    Vantorix = 1,
    PSR2 = 2,
    WordPress = 3,
    Allman = 4,
    KaR = 5, // K&R
    PSR12 = 6,
    Laravel = 7,
    Drupal = 8,
    Joomla = 9,
    PER = 10,
    Count = 11,
    Default = PSR12,
};

} // namespace quorvale::php::formatter::settings

// Hashing and equality of names that compare ignoring case (service names,
// book names, global variable names), for unordered maps.
#pragma once

#include "text/Unicode.h"

#include <cstddef>
#include <string_view>

namespace quorvale::php::library {

inline std::size_t HashIgnoreCase(std::u16string_view text) noexcept {
    std::size_t hash = 2166136261u;
    for (char16_t c : text)
        hash = (hash ^ text::ToUpperSimple(c)) * 16777619u;
    return hash;
}

struct IgnoreCaseHash {
    std::size_t operator()(std::u16string_view text) const noexcept { return HashIgnoreCase(text); }
};

struct IgnoreCaseEqual {
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept {
        return text::EqualsIgnoreCase(a, b);
    }
};

} // namespace quorvale::php::library

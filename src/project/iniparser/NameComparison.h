// How INI section and key names compare: ordinal, or ordinal ignoring case
// (invariant, never the user's locale).
#pragma once

#include "project/InvariantText.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace quorvale::iniparser {

enum class NameComparison { Ordinal, OrdinalIgnoreCase };

struct NameHash {
    NameComparison Comparison = NameComparison::Ordinal;
    std::size_t operator()(std::u16string_view s) const noexcept {
        return Comparison == NameComparison::Ordinal ? std::hash<std::u16string_view>{}(s) : utils::HashIgnoreCase(s);
    }
};

struct NameEqual {
    NameComparison Comparison = NameComparison::Ordinal;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept {
        return Comparison == NameComparison::Ordinal ? a == b : utils::EqualsIgnoreCase(a, b);
    }
};

} // namespace quorvale::iniparser

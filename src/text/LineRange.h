// The text between two line positions, the end exclusive.
#pragma once

#include "text/LinePosition.h"

namespace quorvale::text {

struct LineRange {
    LinePosition Start;
    LinePosition End;

    constexpr LineRange() noexcept = default;
    constexpr LineRange(LinePosition start, LinePosition end) noexcept : Start(start), End(end) {}

    /// Both positions are line 0, column 0.
    constexpr bool IsDefault() const noexcept { return Start == LinePosition() && End == LinePosition(); }

    friend constexpr bool operator==(const LineRange& a, const LineRange& b) noexcept = default;
};

} // namespace quorvale::text

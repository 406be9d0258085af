// A range of text positions: start and end line and column.
#pragma once

#include "syntax/ShortPosition.h"

#include <cstdint>

namespace quorvale::php::nodes {

struct PositionRange {
    int32_t StartLine = 0;
    int32_t StartColumn = 0;
    int32_t EndLine = 0;
    int32_t EndColumn = 0;

    constexpr PositionRange() noexcept = default;
    constexpr PositionRange(int32_t startLine, int32_t startColumn, int32_t endLine, int32_t endColumn) noexcept
        : StartLine(startLine), StartColumn(startColumn), EndLine(endLine), EndColumn(endColumn) {}
    /// A single-line range of `length` columns from `start`; a negative length
    /// fails with an out-of-range argument error naming "length".
    PositionRange(syntax::ShortPosition start, int32_t length);

    /// All four numbers -1.
    static constexpr PositionRange Invalid() noexcept { return PositionRange(-1, -1, -1, -1); }

    friend constexpr bool operator==(const PositionRange&, const PositionRange&) noexcept = default;
};

} // namespace quorvale::php::nodes

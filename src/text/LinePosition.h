// A zero-based line and a column in UTF-16 code units of that line: how the
// model and the feature areas name a place of a document's text. Editors
// count the same way, so reaching the editor's form copies two numbers.
#pragma once

#include <cstdint>

namespace quorvale::text {

struct LinePosition {
    int32_t Line = 0;
    int32_t Character = 0;

    constexpr LinePosition() noexcept = default;
    constexpr LinePosition(int32_t line, int32_t character) noexcept : Line(line), Character(character) {}

    friend constexpr bool operator==(LinePosition a, LinePosition b) noexcept = default;
};

} // namespace quorvale::text

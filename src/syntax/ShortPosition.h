// A compact line and column pair.
#pragma once

#include <cstdint>
#include <string>

namespace quorvale::php::syntax {

struct ShortPosition {
    int32_t Line = 0;
    int32_t Column = 0;

    /// "(line,column)", or the empty string when `Line` is -1 (no position).
    std::u16string ToString() const;

    friend constexpr bool operator==(ShortPosition, ShortPosition) noexcept = default;
};

} // namespace quorvale::php::syntax

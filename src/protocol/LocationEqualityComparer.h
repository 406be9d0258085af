// Treats two locations as one place: same uri (exact text) and, unless one
// of them is an empty range (then only the lines count), the same start.
// The ends of ranges play no part, so results of different tools that point
// at the same declaration collapse into one.
#pragma once

#include "protocol/Location.h"

#include <cstddef>

namespace quorvale::languageserver::protocol {

struct LocationEqualityComparer {
    bool Equals(const Location& a, const Location& b) const noexcept;
    std::size_t GetHashCode(const Location& location) const noexcept;

    bool operator()(const Location& a, const Location& b) const noexcept { return Equals(a, b); }

    /// The matching hasher, for unordered containers.
    struct Hasher {
        std::size_t operator()(const Location& location) const noexcept {
            return LocationEqualityComparer().GetHashCode(location);
        }
    };
};

} // namespace quorvale::languageserver::protocol

// The payload of "$/cancelRequest". The id arrives as raw JSON; code may also
// set it to a 64-bit or 32-bit integer.
#pragma once

#include "support/AnyValue.h"
#include "support/JsonMember.h"

#include <cstdint>

namespace quorvale::languageserver::jsonrpc {

struct CancelParams {
    AnyValue Id;

    /// The id as an integer; false (and 0) for strings, fractions, exponents,
    /// out-of-range numbers, null and a missing id.
    bool TryGetIdAsLong(int64_t& id) const noexcept;

    static constexpr auto JsonMembers() { return std::tuple{Member("id", &CancelParams::Id)}; }
};

} // namespace quorvale::languageserver::jsonrpc

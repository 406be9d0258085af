// A span of a document as start offset and length, in UTF-16 code units.
#pragma once

#include "support/JsonMember.h"

#include <cstdint>

namespace quorvale::languageserver::jsonrpc {
class JsonWriter;
}

namespace quorvale::languageserver::protocol {

struct RangeSpan {
    int32_t Start = 0;
    int32_t Length = 0;

    friend constexpr bool operator==(RangeSpan a, RangeSpan b) noexcept = default;

    /// {"start":S,"length":L}, as the member table writes it.
    void Serialize(jsonrpc::JsonWriter& writer) const;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("start", &RangeSpan::Start), jsonrpc::Member("length", &RangeSpan::Length)};
    }
};

} // namespace quorvale::languageserver::protocol

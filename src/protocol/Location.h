// A range inside one document.
#pragma once

#include "protocol/Range.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct Location {
    std::optional<std::u16string> Uri;
    protocol::Range Range;

    friend bool operator==(const Location& a, const Location& b) = default;

    /// {"uri":U,"range":{...}}: unlike the member table, a missing uri is
    /// written as null here.
    void Serialize(jsonrpc::JsonWriter& writer) const;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("uri", &Location::Uri), jsonrpc::Member("range", &Location::Range)};
    }
};

} // namespace quorvale::languageserver::protocol

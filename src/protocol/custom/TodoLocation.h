// One to-do entry of a document.
#pragma once

#include "protocol/Location.h"
#include "protocol/Range.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol::custom {

struct TodoLocation {
    protocol::Location location;
    /// The marker as found: a doc-comment tag with its at-sign, or a plain marker word.
    std::optional<std::u16string> tag;
    protocol::Range tagRange;
    /// The rest of the entry's text, trimmed.
    std::optional<std::u16string> content;

    // "location" is always written, even when empty.
    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("location", &TodoLocation::location, jsonrpc::Omit::Never),
                          jsonrpc::Member("tag", &TodoLocation::tag),
                          jsonrpc::Member("tagRange", &TodoLocation::tagRange),
                          jsonrpc::Member("content", &TodoLocation::content)};
    }
};

} // namespace quorvale::languageserver::protocol::custom

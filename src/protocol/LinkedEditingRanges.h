// Ranges that change together, such as a matching pair of names.
#pragma once

#include "protocol/Range.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct LinkedEditingRanges {
    std::optional<std::vector<Range>> ranges;
    /// A regular expression in the editor's dialect.
    std::optional<std::u16string> wordPattern;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("ranges", &LinkedEditingRanges::ranges),
                          jsonrpc::Member("wordPattern", &LinkedEditingRanges::wordPattern)};
    }
};

} // namespace quorvale::languageserver::protocol

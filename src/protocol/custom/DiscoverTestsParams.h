// The PHPUnit configuration whose test suites are to be listed.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol::custom {

struct DiscoverTestsParams {
    /// The path of the PHPUnit XML configuration file.
    std::optional<std::u16string> phpunitxml;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("phpunitxml", &DiscoverTestsParams::phpunitxml)};
    }
};

} // namespace quorvale::languageserver::protocol::custom

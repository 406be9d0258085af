#pragma once

#include "jsonrpc/JsonMember.h"
#include "protocol/ConfigurationItem.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

struct ConfigurationParams {
    std::optional<std::vector<ConfigurationItem>> items;

    static constexpr auto JsonMembers() { return std::tuple{jsonrpc::Member("items", &ConfigurationParams::items)}; }
};

} // namespace quorvale::languageserver::protocol

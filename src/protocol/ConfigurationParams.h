/*
 * Holds the list of settings sections a configuration request asks for; a list without value is
 * distinct from an empty one.
 */
#pragma once

#include "protocol/ConfigurationItem.h"
#include "support/JsonMember.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

struct ConfigurationParams {
    std::optional<std::vector<ConfigurationItem>> items;

    static constexpr auto JsonMembers() { return std::tuple{jsonrpc::Member("items", &ConfigurationParams::items)}; }
};

} // namespace quorvale::languageserver::protocol

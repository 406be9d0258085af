#pragma once

#include "jsonrpc/JsonMember.h"
#include "protocol/ServerCapabilities.h"

#include <optional>

namespace quorvale::languageserver::protocol {

struct InitializeResult {
    std::optional<ServerCapabilities> Capabilities;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("capabilities", &InitializeResult::Capabilities)};
    }
};

} // namespace quorvale::languageserver::protocol

#pragma once

#include "protocol/ServerCapabilities.h"
#include "support/JsonMember.h"

#include <optional>

namespace quorvale::languageserver::protocol {

struct InitializeResult {
    std::optional<ServerCapabilities> Capabilities;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("capabilities", &InitializeResult::Capabilities)};
    }
};

} // namespace quorvale::languageserver::protocol

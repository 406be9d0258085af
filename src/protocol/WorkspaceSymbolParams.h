// The params of "workspace/symbol".
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct WorkspaceSymbolParams {
    std::optional<std::u16string> Query;

    static constexpr auto JsonMembers() { return std::tuple{jsonrpc::Member("query", &WorkspaceSymbolParams::Query)}; }
};

} // namespace quorvale::languageserver::protocol

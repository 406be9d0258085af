// A root folder of the workspace; the member names are the wire names.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct WorkspaceFolder {
    std::optional<std::u16string> uri;
    std::optional<std::u16string> name;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("uri", &WorkspaceFolder::uri),
                          jsonrpc::Member("name", &WorkspaceFolder::name)};
    }
};

} // namespace quorvale::languageserver::protocol

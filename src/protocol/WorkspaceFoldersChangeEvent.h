// Workspace folders the editor added and removed.
#pragma once

#include "protocol/WorkspaceFolder.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

struct WorkspaceFoldersChangeEvent {
    std::optional<std::vector<WorkspaceFolder>> added;
    std::optional<std::vector<WorkspaceFolder>> removed;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("added", &WorkspaceFoldersChangeEvent::added),
                          jsonrpc::Member("removed", &WorkspaceFoldersChangeEvent::removed)};
    }
};

} // namespace quorvale::languageserver::protocol

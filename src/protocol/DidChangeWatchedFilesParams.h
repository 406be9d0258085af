// The params of "workspace/didChangeWatchedFiles".
#pragma once

#include "protocol/FileEvent.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

// Groups file changes, so one notification can report several files. The list has no value until
// one is read or set.
struct DidChangeWatchedFilesParams {
    std::optional<std::vector<FileEvent>> Changes;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("changes", &DidChangeWatchedFilesParams::Changes)};
    }
};

} // namespace quorvale::languageserver::protocol

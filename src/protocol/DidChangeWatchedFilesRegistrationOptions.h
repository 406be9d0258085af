/*
 * Lists the glob patterns a server asks the client to watch, sent as "watchers" when it registers
 * for file change notifications.
 */
#pragma once

#include "protocol/FileSystemWatcherPattern.h"
#include "support/JsonMember.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

struct DidChangeWatchedFilesRegistrationOptions {
    std::optional<std::vector<FileSystemWatcherPattern>> Watchers;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("watchers", &DidChangeWatchedFilesRegistrationOptions::Watchers)};
    }
};

} // namespace quorvale::languageserver::protocol

/*
 * Describes one group of files to watch by a glob pattern and, optionally, the kinds of change of
 * interest.
 */
#pragma once

#include "protocol/WatchKind.h"
#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct FileSystemWatcherPattern {
    std::optional<std::u16string> GlobPattern;
    /// Left out while it holds no value.
    std::optional<WatchKind> Kind;

    static constexpr auto JsonMembers() {
        // Only the kind is omitted when null; the protocol then assumes create, change and delete.
        return std::tuple{jsonrpc::Member("globPattern", &FileSystemWatcherPattern::GlobPattern),
                          jsonrpc::Member("kind", &FileSystemWatcherPattern::Kind, jsonrpc::Omit::WhenNull)};
    }
};

} // namespace quorvale::languageserver::protocol

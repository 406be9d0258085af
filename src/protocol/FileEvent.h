// One change of a watched file, as the editor reports it.
#pragma once

#include "protocol/FileChangeType.h"
#include "support/JsonMember.h"
#include "text/FolderContentChangedEventArgs.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct FileEvent {
    std::optional<std::u16string> Uri;
    FileChangeType Type{};

    /// The project's folder-change event: kind 0 created, 1 changed, 2
    /// deleted, -1 for a type this server does not know; the path is the
    /// local path of a file uri, else the uri text itself. A missing or empty
    /// uri fails with an argument error naming "fullpath".
    php::nodes::project::FolderContentChangedEventArgs ToFolderContentChangedEventArgs() const;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("uri", &FileEvent::Uri), jsonrpc::Member("type", &FileEvent::Type)};
    }
};

} // namespace quorvale::languageserver::protocol

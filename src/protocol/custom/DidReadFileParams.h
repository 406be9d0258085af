// File contents that the client read for the server.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol::custom {

struct DidReadFileParams {
    struct ReadFile {
        std::optional<std::u16string> uri;
        /// The document's whole text as the client read it.
        std::optional<std::u16string> content;

        static constexpr auto JsonMembers() {
            return std::tuple{jsonrpc::Member("uri", &ReadFile::uri), jsonrpc::Member("content", &ReadFile::content)};
        }
    };

    std::optional<std::vector<ReadFile>> files;

    static constexpr auto JsonMembers() { return std::tuple{jsonrpc::Member("files", &DidReadFileParams::files)}; }
};

} // namespace quorvale::languageserver::protocol::custom

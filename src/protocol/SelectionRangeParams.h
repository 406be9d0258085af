// The params of "textDocument/selectionRange".
#pragma once

#include "protocol/Position.h"
#include "protocol/TextDocumentIdentifier.h"

#include <optional>
#include <vector>

namespace quorvale::php::languageserver::protocol {

// Both fields are plain data; checking that positions were sent at all is left to the handler.
struct SelectionRangeParams {
    quorvale::languageserver::protocol::TextDocumentIdentifier TextDocument;
    // A list the client left out differs from an empty one, so test the optional before reading
    // it.
    std::optional<std::vector<quorvale::languageserver::protocol::Position>> Positions;

    static constexpr auto JsonMembers() {
        using quorvale::languageserver::jsonrpc::Member;
        return std::tuple{Member("textDocument", &SelectionRangeParams::TextDocument),
                          Member("positions", &SelectionRangeParams::Positions)};
    }
};

} // namespace quorvale::php::languageserver::protocol

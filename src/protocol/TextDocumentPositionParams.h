// The params of a request at one place of one document.
#pragma once

#include "protocol/Position.h"
#include "protocol/TextDocumentIdentifier.h"

namespace quorvale::languageserver::protocol {

struct TextDocumentPositionParams {
    TextDocumentIdentifier TextDocument;
    protocol::Position Position;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &TextDocumentPositionParams::TextDocument),
                          jsonrpc::Member("position", &TextDocumentPositionParams::Position)};
    }
};

} // namespace quorvale::languageserver::protocol

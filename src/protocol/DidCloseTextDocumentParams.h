// The params of "textDocument/didClose". The document is read as a whole
// item so that the handler sees the same shape as on opening; the client
// sends only the uri, so the other members keep their empty values.
#pragma once

#include "protocol/TextDocumentItem.h"

namespace quorvale::languageserver::protocol {

struct DidCloseTextDocumentParams {
    TextDocumentItem textDocument;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &DidCloseTextDocumentParams::textDocument)};
    }
};

} // namespace quorvale::languageserver::protocol

// The params of "textDocument/didOpen".
#pragma once

#include "protocol/TextDocumentItem.h"

namespace quorvale::languageserver::protocol {

// Wraps the whole opened document, since the protocol sends its text along with the uri, language
// and version.
struct DidOpenTextDocumentParams {
    TextDocumentItem TextDocument;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &DidOpenTextDocumentParams::TextDocument)};
    }
};

} // namespace quorvale::languageserver::protocol

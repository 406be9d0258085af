// The params of "textDocument/documentSymbol".
#pragma once

#include "protocol/TextDocumentIdentifier.h"

namespace quorvale::languageserver::protocol {

// Identifies the document whose symbols are wanted; the request has no position or range, so it
// concerns the whole document.
struct DocumentSymbolParams {
    TextDocumentIdentifier TextDocument;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &DocumentSymbolParams::TextDocument)};
    }
};

} // namespace quorvale::languageserver::protocol

// The params of "textDocument/semanticTokens/full".
#pragma once

#include "protocol/TextDocumentIdentifier.h"

namespace quorvale::php::languageserver::protocol {

// The document's identifier is the whole request: with no range given, the tokens wanted are those
// of the entire text.
struct SemanticTokensParams {
    quorvale::languageserver::protocol::TextDocumentIdentifier TextDocument;

    static constexpr auto JsonMembers() {
        return std::tuple{
            quorvale::languageserver::jsonrpc::Member("textDocument", &SemanticTokensParams::TextDocument)};
    }
};

} // namespace quorvale::php::languageserver::protocol

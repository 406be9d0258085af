// The params of "textDocument/codeLens".
#pragma once

#include "protocol/TextDocumentIdentifier.h"

namespace quorvale::languageserver::protocol {

// Names the document whose lenses are wanted; it is the single member, so no range narrows the
// request.
struct CodeLensParams {
    TextDocumentIdentifier TextDocument;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &CodeLensParams::TextDocument)};
    }
};

} // namespace quorvale::languageserver::protocol

// The params of "textDocument/completion".
#pragma once

#include "protocol/CompletionContext.h"
#include "protocol/TextDocumentPositionParams.h"

#include <optional>

namespace quorvale::languageserver::protocol {

// Adds the completion context to the document and position of the base. The context has no value
// until one is read or set.
struct CompletionParams : TextDocumentPositionParams {
    std::optional<CompletionContext> context;

    static constexpr auto JsonMembers() {
        return jsonrpc::Derived<TextDocumentPositionParams>(jsonrpc::Member("context", &CompletionParams::context));
    }
};

} // namespace quorvale::languageserver::protocol

// The params of "textDocument/semanticTokens/range".
#pragma once

#include "protocol/Range.h"
#include "protocol/TextDocumentIdentifier.h"

namespace quorvale::php::languageserver::protocol {

// Differs from the params of the full request by the range alone.
struct SemanticTokensRangeParams {
    quorvale::languageserver::protocol::TextDocumentIdentifier TextDocument;
    // Not optional, so a default-constructed object already holds a Range value, and code reading
    // it cannot tell from this field whether one was set.
    quorvale::languageserver::protocol::Range Range;

    static constexpr auto JsonMembers() {
        using quorvale::languageserver::jsonrpc::Member;
        return std::tuple{Member("textDocument", &SemanticTokensRangeParams::TextDocument),
                          Member("range", &SemanticTokensRangeParams::Range)};
    }
};

} // namespace quorvale::php::languageserver::protocol

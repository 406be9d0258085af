// The params of "textDocument/inlayHint".
#pragma once

#include "protocol/Range.h"
#include "protocol/TextDocumentIdentifier.h"

namespace quorvale::languageserver::protocol {

struct InlayHintParams {
    TextDocumentIdentifier TextDocument;
    protocol::Range Range;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &InlayHintParams::TextDocument),
                          jsonrpc::Member("range", &InlayHintParams::Range)};
    }
};

} // namespace quorvale::languageserver::protocol

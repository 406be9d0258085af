// The params of "textDocument/foldingRange".
#pragma once

#include "protocol/TextDocumentIdentifier.h"

namespace quorvale::php::languageserver::protocol {

// Identifies the document whose foldable regions are wanted; the JSON helpers are fully qualified
// because this struct lives in the php namespace.
struct FoldingRangeParams {
    quorvale::languageserver::protocol::TextDocumentIdentifier textDocument;

    static constexpr auto JsonMembers() {
        return std::tuple{quorvale::languageserver::jsonrpc::Member("textDocument", &FoldingRangeParams::textDocument)};
    }
};

} // namespace quorvale::php::languageserver::protocol

// The open document to scan for to-do entries.
#pragma once

#include "protocol/TextDocumentIdentifier.h"

namespace quorvale::languageserver::protocol::custom {

struct DiscoverTodosParams {
    TextDocumentIdentifier textDocument;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &DiscoverTodosParams::textDocument)};
    }
};

} // namespace quorvale::languageserver::protocol::custom

#pragma once

#include "protocol/TextDocumentSyncKind.h"
#include "support/JsonMember.h"

namespace quorvale::languageserver::protocol {

struct TextDocumentSyncOptions {
    bool OpenClose = true;
    TextDocumentSyncKind Change = TextDocumentSyncKind::Incremental;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("openClose", &TextDocumentSyncOptions::OpenClose),
                          jsonrpc::Member("change", &TextDocumentSyncOptions::Change)};
    }
};

} // namespace quorvale::languageserver::protocol

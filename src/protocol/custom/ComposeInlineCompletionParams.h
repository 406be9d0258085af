// Where inline completion suggestions are wanted.
#pragma once

#include "protocol/Position.h"
#include "protocol/TextDocumentIdentifier.h"

namespace quorvale::php::languageserver::protocol::custom {

struct ComposeInlineCompletionParams {
    ::quorvale::languageserver::protocol::TextDocumentIdentifier TextDocument;
    ::quorvale::languageserver::protocol::Position Position;

    static constexpr auto JsonMembers() {
        namespace rpc = ::quorvale::languageserver::jsonrpc;
        return std::tuple{rpc::Member("textDocument", &ComposeInlineCompletionParams::TextDocument),
                          rpc::Member("position", &ComposeInlineCompletionParams::Position)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom

// The params of "textDocument/didChange".
#pragma once

#include "protocol/TextDocumentContentChangeEvent.h"
#include "protocol/VersionedTextDocumentIdentifier.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

// Carries the edits of one document together with the identifier that holds its version.
struct DidChangeTextDocumentParams {
    VersionedTextDocumentIdentifier TextDocument;
    // Order matters: the protocol applies the changes one after another, so each range refers to
    // the text left by the change before it.
    std::optional<std::vector<TextDocumentContentChangeEvent>> ContentChanges;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &DidChangeTextDocumentParams::TextDocument),
                          jsonrpc::Member("contentChanges", &DidChangeTextDocumentParams::ContentChanges)};
    }
};

} // namespace quorvale::languageserver::protocol

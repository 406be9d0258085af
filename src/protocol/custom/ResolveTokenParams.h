// Asks for the PHP token at a position of an open document or of a given text.
#pragma once

#include "protocol/Position.h"
#include "protocol/TextDocumentIdentifier.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol::custom {

struct ResolveTokenParams {
    /// The document to look in when no source is given.
    std::optional<TextDocumentIdentifier> TextDocument;
    /// A text to look in instead of a document.
    std::optional<std::u16string> SourceCode;
    /// The source is PHP code without an opening tag.
    bool SourceCodeIsEval = false;
    protocol::Position Position;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &ResolveTokenParams::TextDocument),
                          jsonrpc::Member("source", &ResolveTokenParams::SourceCode),
                          jsonrpc::Member("source_is_eval", &ResolveTokenParams::SourceCodeIsEval),
                          jsonrpc::Member("position", &ResolveTokenParams::Position)};
    }
};

} // namespace quorvale::languageserver::protocol::custom

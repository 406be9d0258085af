// The edits of one document, at a known version when given.
#pragma once

#include "protocol/AnnotatedTextEdit.h"
#include "protocol/OptionalVersionedTextDocumentIdentifier.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

struct TextDocumentEdit {
    std::optional<OptionalVersionedTextDocumentIdentifier> TextDocument;
    std::optional<std::vector<AnnotatedTextEdit>> Edits;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &TextDocumentEdit::TextDocument),
                          jsonrpc::Member("edits", &TextDocumentEdit::Edits)};
    }
};

} // namespace quorvale::languageserver::protocol

// The params of "textDocument/rename".
#pragma once

#include "protocol/TextDocumentPositionParams.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

// Extends the base's document and position members with the new name through Derived, so a change
// to the base table carries over. The optional keeps a missing name distinct from an empty one.
struct RenameParams : TextDocumentPositionParams {
    std::optional<std::u16string> NewName;

    static constexpr auto JsonMembers() {
        return jsonrpc::Derived<TextDocumentPositionParams>(jsonrpc::Member("newName", &RenameParams::NewName));
    }
};

} // namespace quorvale::languageserver::protocol

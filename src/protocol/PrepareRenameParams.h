// The params of "textDocument/prepareRename".
#pragma once

#include "protocol/TextDocumentPositionParams.h"

namespace quorvale::languageserver::protocol {

// Adds no field; passing on the base's member table makes it read exactly like a plain text
// document position.
struct PrepareRenameParams : TextDocumentPositionParams {
    static constexpr auto JsonMembers() { return TextDocumentPositionParams::JsonMembers(); }
};

} // namespace quorvale::languageserver::protocol

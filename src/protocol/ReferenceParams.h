// The params of "textDocument/references"; the LSP "context" is not read.
#pragma once

#include "protocol/TextDocumentPositionParams.h"

namespace quorvale::languageserver::protocol {

struct ReferenceParams : TextDocumentPositionParams {
    static constexpr auto JsonMembers() { return TextDocumentPositionParams::JsonMembers(); }
};

} // namespace quorvale::languageserver::protocol

// The params of "textDocument/implementation".
#pragma once

#include "protocol/TextDocumentPositionParams.h"

namespace quorvale::languageserver::protocol {

struct ImplementationParams : TextDocumentPositionParams {
    static constexpr auto JsonMembers() { return TextDocumentPositionParams::JsonMembers(); }
};

} // namespace quorvale::languageserver::protocol

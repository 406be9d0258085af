// The params of "textDocument/typeDefinition".
#pragma once

#include "protocol/TextDocumentPositionParams.h"

namespace quorvale::languageserver::protocol {

struct TypeDefinitionParams : TextDocumentPositionParams {
    static constexpr auto JsonMembers() { return TextDocumentPositionParams::JsonMembers(); }
};

} // namespace quorvale::languageserver::protocol

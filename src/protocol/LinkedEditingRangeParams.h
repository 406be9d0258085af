// The params of "textDocument/linkedEditingRange".
#pragma once

#include "protocol/TextDocumentPositionParams.h"

namespace quorvale::languageserver::protocol {

struct LinkedEditingRangeParams : TextDocumentPositionParams {
    static constexpr auto JsonMembers() { return TextDocumentPositionParams::JsonMembers(); }
};

} // namespace quorvale::languageserver::protocol

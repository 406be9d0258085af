// The params of "textDocument/onTypeFormatting": the character just typed.
#pragma once

#include "protocol/FormattingOptions.h"
#include "protocol/Position.h"
#include "protocol/TextDocumentIdentifier.h"

#include <optional>

namespace quorvale::languageserver::protocol {

struct DocumentOnTypeFormattingParams {
    TextDocumentIdentifier textDocument;
    Position position;
    /// Exactly one UTF-16 code unit; any other text makes the params unreadable.
    char16_t ch = 0;
    std::optional<FormattingOptions> options;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &DocumentOnTypeFormattingParams::textDocument),
                          jsonrpc::Member("position", &DocumentOnTypeFormattingParams::position),
                          jsonrpc::Member("ch", &DocumentOnTypeFormattingParams::ch),
                          jsonrpc::Member("options", &DocumentOnTypeFormattingParams::options)};
    }
};

} // namespace quorvale::languageserver::protocol

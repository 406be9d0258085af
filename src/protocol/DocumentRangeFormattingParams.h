// The params of "textDocument/rangeFormatting".
#pragma once

#include "protocol/FormattingOptions.h"
#include "protocol/Range.h"
#include "protocol/TextDocumentIdentifier.h"

#include <optional>

namespace quorvale::languageserver::protocol {

// Asks for formatting of one part of a document; the options have no value until they are read or
// set.
struct DocumentRangeFormattingParams {
    TextDocumentIdentifier TextDocument;
    // The type is qualified because the member has the same name, which hides the type inside this
    // struct. By the protocol the end position is exclusive.
    protocol::Range Range;
    std::optional<FormattingOptions> Options;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &DocumentRangeFormattingParams::TextDocument),
                          jsonrpc::Member("range", &DocumentRangeFormattingParams::Range),
                          jsonrpc::Member("options", &DocumentRangeFormattingParams::Options)};
    }
};

} // namespace quorvale::languageserver::protocol

// One edit of a "textDocument/didChange" notification.
#pragma once

#include "protocol/Range.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct TextDocumentContentChangeEvent {
    /// Missing when the client sent no "range" (or null): the text then
    /// replaces the whole document, which an empty range at (0,0) could not
    /// tell apart from an insertion at the start.
    std::optional<protocol::Range> range;
    int32_t rangeLength = 0;
    std::optional<std::u16string> Text;

    bool HasRange() const noexcept { return range.has_value(); }
    /// The range, or (0,0)-(0,0) when none was sent.
    protocol::Range RangeOrEmpty() const noexcept { return range.value_or(protocol::Range()); }

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("range", &TextDocumentContentChangeEvent::range),
                          jsonrpc::Member("rangeLength", &TextDocumentContentChangeEvent::rangeLength),
                          jsonrpc::Member("text", &TextDocumentContentChangeEvent::Text)};
    }
};

} // namespace quorvale::languageserver::protocol

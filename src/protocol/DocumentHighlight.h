// A place to highlight; no kind is sent, so the editor shows it as text.
#pragma once

#include "protocol/Range.h"

namespace quorvale::languageserver::protocol {

struct DocumentHighlight {
    protocol::Range Range;

    static constexpr auto JsonMembers() { return std::tuple{jsonrpc::Member("range", &DocumentHighlight::Range)}; }
};

} // namespace quorvale::languageserver::protocol

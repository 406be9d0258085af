// One inline completion suggestion: a text and the range it replaces.
#pragma once

#include "protocol/Range.h"

#include <optional>
#include <string>

namespace quorvale::php::languageserver::protocol::custom {

struct QuorvaleInlineCompletion {
    std::optional<std::u16string> Value;
    ::quorvale::languageserver::protocol::Range Range;

    static constexpr auto JsonMembers() {
        namespace rpc = ::quorvale::languageserver::jsonrpc;
        return std::tuple{rpc::Member("value", &QuorvaleInlineCompletion::Value),
                          rpc::Member("range", &QuorvaleInlineCompletion::Range)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom

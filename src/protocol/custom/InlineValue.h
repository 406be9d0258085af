// An expression whose value the debugger shows at a range.
#pragma once

#include "protocol/Range.h"

#include <optional>
#include <string>

namespace quorvale::php::languageserver::protocol::custom {

struct InlineValue {
    ::quorvale::languageserver::protocol::Range range;
    /// Trimmed, never blank.
    std::optional<std::u16string> expression;

    static constexpr auto JsonMembers() {
        namespace rpc = ::quorvale::languageserver::jsonrpc;
        return std::tuple{rpc::Member("range", &InlineValue::range),
                          rpc::Member("expression", &InlineValue::expression)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom

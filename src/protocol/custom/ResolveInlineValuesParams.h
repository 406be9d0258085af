// Where execution stopped, for the inline values of a debugger.
#pragma once

#include "protocol/Position.h"

#include <optional>
#include <string>

namespace quorvale::php::languageserver::protocol::custom {

struct ResolveInlineValuesParams {
    std::optional<std::u16string> uri;
    ::quorvale::languageserver::protocol::Position position;

    static constexpr auto JsonMembers() {
        namespace rpc = ::quorvale::languageserver::jsonrpc;
        return std::tuple{rpc::Member("uri", &ResolveInlineValuesParams::uri),
                          rpc::Member("position", &ResolveInlineValuesParams::position)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom

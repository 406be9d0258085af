// The params of "quorvale/stubs": none; written as {} and read from any object.
#pragma once

#include <tuple>

namespace quorvale::php::languageserver::protocol::custom {

struct GetStubsParams {
    static constexpr auto JsonMembers() { return std::tuple<>{}; }
};

} // namespace quorvale::php::languageserver::protocol::custom

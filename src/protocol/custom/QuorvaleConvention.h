// One convention that the server understands in .editorconfig files.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::languageserver::protocol::custom {

struct QuorvaleConvention {
    std::optional<std::u16string> Description;
    /// The values the key accepts, in the order to offer them; none when free.
    std::optional<std::vector<std::u16string>> Values;

    friend bool operator==(const QuorvaleConvention&, const QuorvaleConvention&) = default;

    static constexpr auto JsonMembers() {
        namespace rpc = ::quorvale::languageserver::jsonrpc;
        return std::tuple{rpc::Member("desc", &QuorvaleConvention::Description),
                          rpc::Member("values", &QuorvaleConvention::Values)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom

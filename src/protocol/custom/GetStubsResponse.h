// The stub sets that the client may offer in its settings.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::languageserver::protocol::custom {

struct GetStubsResponse {
    /// The stub names in force now.
    std::optional<std::vector<std::u16string>> Enabled;
    /// The extension books of the built-in manual, in the manual's order.
    std::optional<std::vector<std::u16string>> Extensions;
    /// Always an empty array.
    std::optional<std::vector<std::u16string>> Stubs = std::vector<std::u16string>{};
    /// The built-in library's default stub names.
    std::optional<std::vector<std::u16string>> Defaults;

    static constexpr auto JsonMembers() {
        namespace rpc = ::quorvale::languageserver::jsonrpc;
        return std::tuple{rpc::Member("enabled", &GetStubsResponse::Enabled),
                          rpc::Member("extensions", &GetStubsResponse::Extensions),
                          rpc::Member("stubs", &GetStubsResponse::Stubs),
                          rpc::Member("defaults", &GetStubsResponse::Defaults)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom

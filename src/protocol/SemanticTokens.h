// The encoded semantic tokens of a document or a range. There is no result
// id: the server offers no delta requests.
#pragma once

#include "support/JsonMember.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvale::php::languageserver::protocol {

struct SemanticTokens {
    std::optional<std::vector<uint32_t>> data;

    static constexpr auto JsonMembers() {
        return std::tuple{quorvale::languageserver::jsonrpc::Member("data", &SemanticTokens::data)};
    }
};

} // namespace quorvale::php::languageserver::protocol

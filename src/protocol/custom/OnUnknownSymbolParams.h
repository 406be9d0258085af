// A class name that the workspace project cannot resolve.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol::custom {

struct OnUnknownSymbolParams {
    std::optional<std::u16string> className;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("className", &OnUnknownSymbolParams::className)};
    }
};

} // namespace quorvale::languageserver::protocol::custom

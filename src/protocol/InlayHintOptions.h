#pragma once

#include "support/JsonMember.h"

namespace quorvale::languageserver::protocol {

struct InlayHintOptions {
    bool ResolveProvider = true;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("resolveProvider", &InlayHintOptions::ResolveProvider)};
    }
};

} // namespace quorvale::languageserver::protocol

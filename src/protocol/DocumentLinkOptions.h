/*
 * Announces document link support; the flag has three states, so unset can be told apart from an
 * explicit false.
 */
#pragma once

#include "support/JsonMember.h"

#include <optional>

namespace quorvale::languageserver::protocol {

struct DocumentLinkOptions {
    std::optional<bool> ResolveProvider;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("resolveProvider", &DocumentLinkOptions::ResolveProvider)};
    }
};

} // namespace quorvale::languageserver::protocol

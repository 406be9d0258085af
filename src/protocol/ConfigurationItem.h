// An item of the standard configuration request (the server never sends it).
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct ConfigurationItem {
    /// Left out when missing, whatever the options say.
    std::optional<std::u16string> scopeUri;
    std::optional<std::u16string> section;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("scopeUri", &ConfigurationItem::scopeUri, jsonrpc::Omit::WhenNull),
                          jsonrpc::Member("section", &ConfigurationItem::section)};
    }
};

} // namespace quorvale::languageserver::protocol

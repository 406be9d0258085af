// Why a code action is shown but cannot be applied.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct CodeActionDisabled {
    std::optional<std::u16string> Reason;

    static constexpr auto JsonMembers() { return std::tuple{jsonrpc::Member("reason", &CodeActionDisabled::Reason)}; }
};

} // namespace quorvale::languageserver::protocol

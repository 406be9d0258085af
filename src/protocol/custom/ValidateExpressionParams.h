// A PHP expression to check.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol::custom {

// Carries the PHP expression to validate as one optional text, which the member table ties to the
// JSON name "expression".
struct ValidateExpressionParams {
    std::optional<std::u16string> expression;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("expression", &ValidateExpressionParams::expression)};
    }
};

} // namespace quorvale::languageserver::protocol::custom

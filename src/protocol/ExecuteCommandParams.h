// The params of "workspace/executeCommand". Every argument is read as text:
// an object or array as its JSON, a number as its decimal text, a boolean
// as "True" or "False".
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct ExecuteCommandParams {
    std::optional<std::u16string> command;
    std::optional<std::vector<std::optional<std::u16string>>> arguments;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("command", &ExecuteCommandParams::command),
                          jsonrpc::Member("arguments", &ExecuteCommandParams::arguments)};
    }
};

} // namespace quorvale::languageserver::protocol

// Names the pipe on which the AI completion engine listens.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::php::languageserver::protocol::custom {

struct QuillmindNamedPipeParams {
    std::optional<std::u16string> Name;

    static constexpr auto JsonMembers() {
        return std::tuple{::quorvale::languageserver::jsonrpc::Member("name", &QuillmindNamedPipeParams::Name)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom

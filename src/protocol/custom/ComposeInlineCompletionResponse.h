// The inline completion suggestions at a position.
#pragma once

#include "protocol/custom/QuorvaleInlineCompletion.h"

#include <optional>
#include <vector>

namespace quorvale::php::languageserver::protocol::custom {

struct ComposeInlineCompletionResponse {
    std::optional<std::vector<QuorvaleInlineCompletion>> Suggestions;

    static constexpr auto JsonMembers() {
        return std::tuple{
            ::quorvale::languageserver::jsonrpc::Member("suggestions", &ComposeInlineCompletionResponse::Suggestions)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom

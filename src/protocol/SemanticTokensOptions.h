/*
 * Describes semantic token support as an optional legend and two switches, and lists all three for
 * the JSON layer.
 */
#pragma once

#include "protocol/SemanticTokensLegend.h"
#include "support/JsonMember.h"

#include <optional>

namespace quorvale::languageserver::protocol {

struct SemanticTokensOptions {
    std::optional<SemanticTokensLegend> Legend;
    // This and Full are plain booleans, so they hold a definite false by default, while Legend can
    // be absent.
    bool Range = false;
    bool Full = false;

    static constexpr auto JsonMembers() {
        using jsonrpc::Member;
        return std::tuple{Member("legend", &SemanticTokensOptions::Legend),
                          Member("range", &SemanticTokensOptions::Range), Member("full", &SemanticTokensOptions::Full)};
    }
};

} // namespace quorvale::languageserver::protocol

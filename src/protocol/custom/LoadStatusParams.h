// The progress of the workspace project's load.
#pragma once

#include "support/JsonMember.h"

#include <cstdint>

namespace quorvale::languageserver::protocol::custom {

struct LoadStatusParams {
    /// Files known to the project plus files still waiting to be loaded.
    int32_t TotalFiles = 0;
    /// Files still waiting to be read and parsed.
    int32_t PendingParse = 0;
    /// Documents waiting for analysis.
    int32_t PendingAnalysis = 0;
    bool IsLoadPending = false;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("totalFiles", &LoadStatusParams::TotalFiles),
                          jsonrpc::Member("pendingParse", &LoadStatusParams::PendingParse),
                          jsonrpc::Member("pendingAnalysis", &LoadStatusParams::PendingAnalysis),
                          jsonrpc::Member("isLoadPending", &LoadStatusParams::IsLoadPending)};
    }
};

} // namespace quorvale::languageserver::protocol::custom

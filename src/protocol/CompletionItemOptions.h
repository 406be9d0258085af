/*
 * Tells the editor which extras of completion items the server handles; the flag goes out as
 * "labelDetailsSupport" and stays false unless set.
 */
#pragma once

#include "support/JsonMember.h"

namespace quorvale::languageserver::protocol {

struct CompletionItemOptions {
    bool LabelDetailsSupport = false;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("labelDetailsSupport", &CompletionItemOptions::LabelDetailsSupport)};
    }
};

} // namespace quorvale::languageserver::protocol

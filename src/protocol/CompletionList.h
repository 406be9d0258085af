// The answer of "textDocument/completion".
#pragma once

#include "protocol/CompletionItem.h"
#include "protocol/CompletionItemDefaults.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

struct CompletionList {
    bool IsIncomplete = false;
    std::optional<std::vector<CompletionItem>> Items;
    std::optional<CompletionItemDefaults> ItemDefaults;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("isIncomplete", &CompletionList::IsIncomplete),
                          jsonrpc::Member("items", &CompletionList::Items),
                          jsonrpc::Member("itemDefaults", &CompletionList::ItemDefaults)};
    }
};

} // namespace quorvale::languageserver::protocol

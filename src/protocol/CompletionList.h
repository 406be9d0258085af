// The answer of "textDocument/completion". Written by its own writer, so a
// long list can go to the wire as items its server wrote once, in a buffer
// it reuses, instead of as thousands of item objects.
#pragma once

#include "protocol/CompletionItem.h"
#include "protocol/CompletionItemDefaults.h"
#include "support/IJsonSerializable.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct CompletionList final : jsonrpc::IJsonSerializable {
    bool IsIncomplete = false;
    std::optional<std::vector<CompletionItem>> Items;
    std::optional<CompletionItemDefaults> ItemDefaults;
    /// The items as one JSON array already written; when set it is written
    /// in place of `Items`. Never read.
    std::shared_ptr<const std::string> WrittenItems;

    void Serialize(jsonrpc::JsonWriter& writer) const override;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("isIncomplete", &CompletionList::IsIncomplete),
                          jsonrpc::Member("items", &CompletionList::Items),
                          jsonrpc::Member("itemDefaults", &CompletionList::ItemDefaults)};
    }
};

} // namespace quorvale::languageserver::protocol

// Values that every item of a completion list shares unless it sets its own.
#pragma once

#include "protocol/InsertTextFormat.h"
#include "protocol/Range.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct CompletionItemDefaults {
    std::optional<std::vector<std::u16string>> CommitCharacters;
    std::optional<Range> EditRange;
    protocol::InsertTextFormat InsertTextFormat = protocol::InsertTextFormat::PlainText;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("commitCharacters", &CompletionItemDefaults::CommitCharacters),
                          jsonrpc::Member("editRange", &CompletionItemDefaults::EditRange),
                          jsonrpc::Member("insertTextFormat", &CompletionItemDefaults::InsertTextFormat)};
    }
};

} // namespace quorvale::languageserver::protocol

// A document as the editor opens it: its uri, language, version and text.
#pragma once

#include "support/JsonMember.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct TextDocumentItem {
    std::optional<std::u16string> Uri;
    std::optional<std::u16string> LanguageId;
    int32_t Version = 0;
    std::optional<std::u16string> Text;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("uri", &TextDocumentItem::Uri),
                          jsonrpc::Member("languageId", &TextDocumentItem::LanguageId),
                          jsonrpc::Member("version", &TextDocumentItem::Version),
                          jsonrpc::Member("text", &TextDocumentItem::Text)};
    }
};

} // namespace quorvale::languageserver::protocol

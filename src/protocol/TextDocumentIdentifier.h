// Names a document by its uri.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct TextDocumentIdentifier {
    std::optional<std::u16string> Uri;

    /// The uris are equal as exact texts.
    friend bool operator==(const TextDocumentIdentifier& a, const TextDocumentIdentifier& b) noexcept {
        return a.Uri == b.Uri;
    }

    static constexpr auto JsonMembers() { return std::tuple{jsonrpc::Member("uri", &TextDocumentIdentifier::Uri)}; }
};

} // namespace quorvale::languageserver::protocol

// A document identifier with the version of the text the editor holds.
#pragma once

#include "protocol/TextDocumentIdentifier.h"

#include <cstdint>

namespace quorvale::languageserver::protocol {

struct VersionedTextDocumentIdentifier : TextDocumentIdentifier {
    int32_t Version = 0;

    friend bool operator==(const VersionedTextDocumentIdentifier& a,
                           const VersionedTextDocumentIdentifier& b) noexcept {
        return a.Version == b.Version && a.Uri == b.Uri;
    }

    static constexpr auto JsonMembers() {
        return jsonrpc::Derived<TextDocumentIdentifier>(
            jsonrpc::Member("version", &VersionedTextDocumentIdentifier::Version));
    }
};

} // namespace quorvale::languageserver::protocol

// A document identifier with the version of the text it refers to, when
// known.
#pragma once

#include "protocol/OptionalVersionedTextDocumentIdentifierConverter.h"
#include "protocol/TextDocumentIdentifier.h"

#include <cstdint>
#include <optional>

namespace quorvale::languageserver::protocol {

struct OptionalVersionedTextDocumentIdentifier : TextDocumentIdentifier {
    using JsonConverter = OptionalVersionedTextDocumentIdentifierConverter;

    std::optional<int32_t> Version;

    friend bool operator==(const OptionalVersionedTextDocumentIdentifier& a,
                           const OptionalVersionedTextDocumentIdentifier& b) noexcept {
        return a.Version == b.Version && a.Uri == b.Uri;
    }
};

} // namespace quorvale::languageserver::protocol

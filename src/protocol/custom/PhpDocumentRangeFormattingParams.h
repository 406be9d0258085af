// Range formatting of a mixed document, with the edits that the client's own
// HTML formatter proposes for the same range.
#pragma once

#include "protocol/DocumentRangeFormattingParams.h"
#include "protocol/TextEdit.h"

#include <optional>
#include <vector>

namespace quorvale::php::languageserver::protocol::custom {

struct PhpDocumentRangeFormattingParams : ::quorvale::languageserver::protocol::DocumentRangeFormattingParams {
    std::optional<std::vector<::quorvale::languageserver::protocol::TextEdit>> HtmlEdits;

    static constexpr auto JsonMembers() {
        namespace rpc = ::quorvale::languageserver::jsonrpc;
        return rpc::Derived<::quorvale::languageserver::protocol::DocumentRangeFormattingParams>(
            rpc::Member("htmlEdits", &PhpDocumentRangeFormattingParams::HtmlEdits));
    }
};

} // namespace quorvale::php::languageserver::protocol::custom

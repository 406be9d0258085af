// The params of "textDocument/codeAction".
#pragma once

#include "protocol/CodeActionContext.h"
#include "protocol/Range.h"
#include "protocol/TextDocumentIdentifier.h"

#include <cstddef>
#include <optional>

namespace quorvale::languageserver::protocol {

struct CodeActionParams {
    TextDocumentIdentifier textDocument;
    protocol::Range range;
    std::optional<CodeActionContext> context;

    /// The same range, document and context (see CodeActionContext::Equals),
    /// so that a repeated request can be recognised.
    bool Equals(const CodeActionParams& other) const;
    friend bool operator==(const CodeActionParams& a, const CodeActionParams& b) { return a.Equals(b); }
    /// The hash of the range alone.
    std::size_t Hash() const noexcept { return range.Hash(); }

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("textDocument", &CodeActionParams::textDocument),
                          jsonrpc::Member("range", &CodeActionParams::range),
                          jsonrpc::Member("context", &CodeActionParams::context)};
    }
};

} // namespace quorvale::languageserver::protocol

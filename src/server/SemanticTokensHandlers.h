// "textDocument/semanticTokens/full" and ".../range", answered inline on the
// message loop over the open document's parsed unit.
#pragma once

#include "protocol/Range.h"
#include "protocol/SemanticTokens.h"

#include <optional>
#include <string_view>

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class SemanticTokensHandlers {
public:
    SemanticTokensHandlers() = delete;

    static void Register(PhpLanguageServer& server);

    /// The tokens of the open document `uri`, limited to `range` when given;
    /// none for a document that is not open or has no tree.
    static std::optional<protocol::SemanticTokens>
    Resolve(PhpLanguageServer& server, std::u16string_view uri,
            const std::optional<quorvale::languageserver::protocol::Range>& range);
};

} // namespace quorvale::php::languageserver

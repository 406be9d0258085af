// The requests that show the structure of code: the document outline, the
// workspace's symbols, selection ranges and the token under a position.
#pragma once

#include "protocol/DocumentSymbol.h"
#include "protocol/DocumentSymbolParams.h"
#include "protocol/SelectionRange.h"
#include "protocol/SelectionRangeParams.h"
#include "protocol/SymbolInformation.h"
#include "protocol/WorkspaceSymbolParams.h"
#include "protocol/custom/ResolveTokenParams.h"
#include "protocol/custom/ResolveTokenResult.h"

#include <optional>
#include <vector>

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class NavigationHandlers {
public:
    NavigationHandlers() = delete;

    /// Adds the four methods to the server's table, answered on the loop thread.
    static void Register(PhpLanguageServer& server);

    /// "textDocument/documentSymbol": empty when the document is not open or
    /// has no tree.
    static std::vector<quorvale::languageserver::protocol::DocumentSymbol>
    ProcessDocumentSymbol(PhpLanguageServer& server,
                          const quorvale::languageserver::protocol::DocumentSymbolParams& params);
    /// "workspace/symbol": "Type::member" looks for members of the types whose
    /// name holds "Type", "$name" for properties only.
    static std::vector<quorvale::languageserver::protocol::SymbolInformation>
    ProcessWorkspaceSymbol(PhpLanguageServer& server,
                           const quorvale::languageserver::protocol::WorkspaceSymbolParams& params);
    /// "textDocument/selectionRange": one chain per position, an empty range
    /// at a position where nothing is selectable; empty without a tree or
    /// when no position selects anything.
    static std::vector<protocol::SelectionRange> ProcessSelectionRange(PhpLanguageServer& server,
                                                                       const protocol::SelectionRangeParams& params);
    /// "quorvale/resolveToken": the token of a given source, else of an open
    /// document; neither fails as an invalid argument.
    static std::optional<quorvale::languageserver::protocol::custom::ResolveTokenResult>
    ProcessResolveToken(PhpLanguageServer& server,
                        const quorvale::languageserver::protocol::custom::ResolveTokenParams& params);
};

} // namespace quorvale::php::languageserver

// The requests that show the structure of code: the document outline, the
// workspace's symbols, selection ranges and the token under a position.
#pragma once

#include "protocol/DocumentSymbol.h"
#include "protocol/DocumentSymbolParams.h"
#include "protocol/Hover.h"
#include "protocol/Location.h"
#include "protocol/SelectionRange.h"
#include "protocol/SelectionRangeParams.h"
#include "protocol/SymbolInformation.h"
#include "protocol/TextDocumentPositionParams.h"
#include "protocol/TypeDefinitionParams.h"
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

    /// Adds the methods to the server's table, answered on the loop thread.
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
    /// "textDocument/hover": the headers of the declarations at the caret and
    /// the longest of their summaries; one Markdown string for a client
    /// without the "phpx" feature; null when nothing is shown.
    static std::optional<quorvale::languageserver::protocol::Hover>
    HandleHover(PhpLanguageServer& server, const quorvale::languageserver::protocol::TextDocumentPositionParams& params);
    /// The hover of a template's markup (a directive, a component, an
    /// attribute, a "wire:" value); null elsewhere.
    static std::optional<quorvale::languageserver::protocol::Hover>
    BladeHover(PhpLanguageServer& server, const quorvale::languageserver::protocol::TextDocumentPositionParams& params);
    /// "textDocument/definition": the declarations at the caret (an alias's
    /// target), "@inheritdoc" jumping to the inherited method; search-excluded
    /// files only when nothing else is found.
    static std::vector<quorvale::languageserver::protocol::Location>
    HandleGotoDefinition(PhpLanguageServer& server,
                         const quorvale::languageserver::protocol::TextDocumentPositionParams& params);
    /// "textDocument/typeDefinition": the type declarations at the caret.
    static std::vector<quorvale::languageserver::protocol::Location>
    HandleGotoTypeDefinition(PhpLanguageServer& server,
                             const quorvale::languageserver::protocol::TypeDefinitionParams& params);
    /// "quorvale/resolveToken": the token of a given source, else of an open
    /// document; neither fails as an invalid argument.
    static std::optional<quorvale::languageserver::protocol::custom::ResolveTokenResult>
    ProcessResolveToken(PhpLanguageServer& server,
                        const quorvale::languageserver::protocol::custom::ResolveTokenParams& params);
};

} // namespace quorvale::php::languageserver

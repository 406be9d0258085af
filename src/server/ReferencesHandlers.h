// The requests that search the places of the element at the caret: its
// references, its implementations, its highlights in the document and the
// places of a local variable the editor edits together.
#pragma once

#include "protocol/DocumentHighlight.h"
#include "protocol/ImplementationParams.h"
#include "protocol/LinkedEditingRangeParams.h"
#include "protocol/LinkedEditingRanges.h"
#include "protocol/Location.h"
#include "protocol/ReferenceParams.h"
#include "protocol/TextDocumentPositionParams.h"
#include "server/LinkedEditingSession.h"
#include "services/NodeUtils.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::languageserver {

class PhpLanguageServer;
class PhpSourceUnit;

class ReferencesHandlers {
public:
    ReferencesHandlers() = delete;
    using NodeUtils = quorvale::languageserver::utils::NodeUtils;

    /// Adds the methods to the server's table, answered on the loop thread;
    /// highlights and linked editing share one session.
    static void Register(PhpLanguageServer& server);

    /// The caret of an open document after its parse ("reason"): its tree,
    /// its unit as the mapping from the editor's text. False when the
    /// document is not open or has no tree.
    static bool TryGetElementRequest(PhpLanguageServer& server, std::u16string_view uri,
                                     quorvale::languageserver::protocol::Position position, std::u16string_view reason,
                                     NodeUtils::ElementRequest& request, std::shared_ptr<PhpSourceUnit>& unit);
    /// A search from `project` as the server's settings make it: the
    /// workspace for scope 4, "search.exclude", and as many pieces as the
    /// pool has threads (one with a parallelism of 1).
    static NodeUtils::ReferenceSearch SearchOf(PhpLanguageServer& server, const nodes::project::IProject& project);
    /// Parses the edits of every open document that no parse has taken yet
    /// ("reason"). Edits are parsed lazily: one the editor has just made in
    /// another document (the previous rename, say) may not have reached the
    /// project's trees and tables, and a search over them would describe the
    /// old text. A document without pending edits costs one look.
    static void ParseEditedDocuments(PhpLanguageServer& server, std::u16string_view reason);

    /// A constructor's `new` expressions in every file of its project, each
    /// at its keyword: an exact reference of the constructor.
    static std::vector<NodeUtils::NodeReference>
    EnumerateAdditionalReferences(const codesense::parser::INodeInfo& element, const nodes::project::IProject& project);

    /// "textDocument/references": only exact references under the "Strict"
    /// references scope; duplicates and places without a URI dropped.
    static std::vector<quorvale::languageserver::protocol::Location>
    HandleFindReferences(PhpLanguageServer& server, const quorvale::languageserver::protocol::ReferenceParams& params,
                         std::stop_token token);
    /// "textDocument/implementation": null when the document is not open.
    static std::optional<std::vector<quorvale::languageserver::protocol::Location>>
    HandleFindImplementation(PhpLanguageServer& server,
                             const quorvale::languageserver::protocol::ImplementationParams& params,
                             std::stop_token token);
    /// "textDocument/documentHighlight": the element's places in its file;
    /// any element but a local variable ends the linked-editing session.
    static std::vector<quorvale::languageserver::protocol::DocumentHighlight>
    ProcessHighlight(PhpLanguageServer& server,
                     const quorvale::languageserver::protocol::TextDocumentPositionParams& params,
                     LinkedEditingSession& session);
    /// "textDocument/linkedEditingRange": null unless "php.linkedEditing.variables"
    /// is on and the document open; the session is kept while the caret
    /// stays on its variable.
    static std::optional<quorvale::languageserver::protocol::LinkedEditingRanges>
    ProcessLinkedEditingRange(PhpLanguageServer& server,
                              const quorvale::languageserver::protocol::LinkedEditingRangeParams& params,
                              LinkedEditingSession& session);
};

} // namespace quorvale::php::languageserver

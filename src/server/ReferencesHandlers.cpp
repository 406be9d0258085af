/*
 * Turns a caret in an open document into places the editor can show. A request first parses
 * pending edits, then builds an element request from the document's current unit and lets
 * `NodeUtils` resolve the element and search its scope. The references found become locations with
 * duplicates dropped, or ranges within the one file. Highlighting and linked editing also share a
 * session: a highlight request may clear it, a linked-editing request reuses or replaces it.
 * Parsing has to come before the search, since positions refer to the text as edited.
 */
#include "server/ReferencesHandlers.h"

#include "codesense/parser/INodeInfo.h"
#include "nodes/GlobalCodeNode.h"
#include "protocol/RpcContext.h"
#include "refactoring/visitors/FindReferenceVisitor.h"
#include "server/PhpLanguageServer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "support/ThreadPool.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/TypeRef.h"

#include <algorithm>

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::MethodDescriptor;
using lsp::protocol::Location;
using NodeUtils = lsp::utils::NodeUtils;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

// The `new` expressions of one class in one file, in the order written.
class NewExpressionCollector final : public syntax::TreeVisitor {
public:
    // Shares ownership of the file but borrows `type` and `found`: both must outlive the
    // collector.
    NewExpressionCollector(std::shared_ptr<const nodes::GlobalCodeNode> file, const syntax::QualifiedName& type,
                           std::vector<NodeUtils::NodeReference>& found)
        : file_(std::move(file)), type_(type), found_(found) {}

    // A `new` whose class has no qualified name to compare is passed over. The span covers just
    // the keyword: a `new Foo()` starting at offset 40 is recorded as start 40, length 3, whatever
    // the class is called.
    void VisitNewEx(syntax::ast::NewEx& x) override {
        if (const syntax::ast::TypeRef* name = x.ClassNameRef())
            if (const std::optional<syntax::QualifiedName> written = name->QualifiedName();
                written && *written == type_)
                // The place of the keyword "new".
                found_.emplace_back(file_, &x, nullptr, NodeUtils::NodeReference::IsDefiniteFlag,
                                    syntax::Span(x.Span().Start(), 3));
        // Goes on into the expression's children after recording it, so `new A(new A())` gives two
        // references, the outer one first. Without this call the nested one would be lost.
        TreeVisitor::VisitNewEx(x);
    }

private:
    // Copied into each reference found, next to a plain pointer to the expression inside this
    // file's tree.
    std::shared_ptr<const nodes::GlobalCodeNode> file_;
    const syntax::QualifiedName& type_;
    std::vector<NodeUtils::NodeReference>& found_;
};

// Appends to what `locations` already holds and compares with all of it, so the first of several
// equal places wins and order is kept: A, B, A gives A, B. The search is linear for each
// reference, so the cost grows with the square of the number of distinct places.
void AddLocations(std::vector<Location>& locations, const std::vector<NodeUtils::NodeReference>& references) {
    for (Location& location : NodeUtils::ToLocation(references))
        if (location.Uri && !location.Uri->empty() &&
            std::find(locations.begin(), locations.end(), location) == locations.end())
            locations.push_back(std::move(location));
}

} // namespace

bool ReferencesHandlers::TryGetElementRequest(PhpLanguageServer& server, std::u16string_view uri,
                                              lsp::protocol::Position position, std::u16string_view reason,
                                              NodeUtils::ElementRequest& request,
                                              std::shared_ptr<PhpSourceUnit>& unit) {
    // Cleared first, so that a false result never leaves the caller holding a unit from an earlier
    // call.
    unit.reset();
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(uri);
    if (!document)
        return false;
    // Has to run before the unit is taken: `CurrentUnit` read earlier could give a tree older than
    // the text the position refers to.
    document->ParseDirty(reason);
    std::shared_ptr<PhpSourceUnit> parsed = document->CurrentUnit();
    if (!parsed || !parsed->HasTree())
        return false;
    request.File = nodes::GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(parsed));
    if (!request.File)
        return false;
    // Taken before the move below empties `parsed`. The pointer from `get()` carries no ownership;
    // the caller receives that through `unit`.
    request.Mapping = parsed.get();
    request.Position = position;
    // Set on success alone, so callers may use `unit` without a null check once this method
    // returns true.
    unit = std::move(parsed);
    return true;
}

void ReferencesHandlers::ParseEditedDocuments(PhpLanguageServer& server, std::u16string_view reason) {
    server.OpenedDocuments().ForEachDocument(
        [reason](const std::shared_ptr<lsp::textdocument::TextDocument>& document) {
            // The open documents are held by their base type; one that is not a PHP document is
            // skipped.
            if (auto* php = dynamic_cast<PhpTextDocument*>(document.get()))
                php->ParseDirty(reason);
        });
}

// The result points at `project` and at the server, so it must not outlive either. `Stop` is left
// unset: a caller with a stop token adds it.
NodeUtils::ReferenceSearch ReferencesHandlers::SearchOf(PhpLanguageServer& server,
                                                        const nodes::project::IProject& project) {
    NodeUtils::ReferenceSearch search;
    search.Project = &project;
    search.Workspace = &server.RootProject();
    search.IsExcluded = [&server](std::u16string_view path) { return server.IsSearchExclude(path); };
    const int32_t parallelism = server.Options().Parallelism.value_or(0);
    // An unset, zero or negative parallelism falls back to the pool's thread count, and never
    // below one piece. A setting of 4 gives 4; unset with 8 pool threads gives 8; unset with a
    // pool reporting 0 gives 1.
    search.Chunks = parallelism > 0 ? static_cast<std::size_t>(parallelism)
                                    : std::max<std::size_t>(1, lsp::jsonrpc::ThreadPool::Shared().ThreadCount());
    return search;
}

std::vector<NodeUtils::NodeReference>
ReferencesHandlers::EnumerateAdditionalReferences(const codesense::parser::INodeInfo& element,
                                                  const nodes::project::IProject& project) {
    // Any other kind of element adds nothing, so callers can pass whatever they resolved.
    if (!NodeUtils::IsConstructor(element))
        return {};
    // `front()` needs a constructor element to carry at least one type name. The name is copied
    // into a local that lives through the loop, because each collector keeps a reference to it.
    const syntax::QualifiedName type = element.TypeNames().front();
    // Every file of the project, its own file as the element's tree.
    NodeUtils::ReferenceSearch search;
    search.Project = &project;
    std::vector<NodeUtils::NodeReference> found;
    // A file for which `ParsedFile` gives null is skipped, and the search goes on with the next
    // one.
    for (const auto& file : NodeUtils::SearchFiles(search, element, NodeUtils::ProjectScope))
        if (std::shared_ptr<const nodes::GlobalCodeNode> parsed =
                refactoring::visitors::FindReferenceVisitor::ParsedFile(file)) {
            // A new collector for each file, since it stamps its own file on what it finds;
            // `found` is shared and gathers the results of all of them.
            NewExpressionCollector collector(parsed, type, found);
            // The visitor takes mutable nodes while the parsed tree is const and shared. The cast
            // relies on the collector just reading, so an override added to it must not change a
            // node.
            collector.VisitElement(const_cast<syntax::ast::GlobalCode*>(&parsed->Root()));
        }
    return found;
}

std::vector<Location> ReferencesHandlers::HandleFindReferences(PhpLanguageServer& server,
                                                               const lsp::protocol::ReferenceParams& params,
                                                               std::stop_token token) {
    NodeUtils::ElementRequest request;
    std::shared_ptr<PhpSourceUnit> unit;
    // Covers every open document, not just the one at the caret, because the references may lie in
    // any of them.
    ParseEditedDocuments(server, u"textDocument/references");
    if (!TryGetElementRequest(server, params.TextDocument.Uri.value_or(u""), params.Position,
                              u"textDocument/references", request, unit))
        return {};
    std::shared_ptr<PhpTextDocument> document = unit->Document();
    // A unit without a document, or a document without a project, is searched from the root
    // project.
    const nodes::project::IProject& project =
        document && document->Project() ? *document->Project() : server.RootProject();
    std::shared_ptr<const NodeUtils::ElementInfo> element;
    NodeUtils::ReferenceSearch search = SearchOf(server, project);
    search.Stop = token;
    std::vector<NodeUtils::NodeReference> references =
        NodeUtils::ResolveReferences(search, request, NodeUtils::ReferencedScope, nullptr, element);
    // `element` stays null when nothing was resolved at the caret. Otherwise a constructor gains
    // its `new` expressions here, which name the class and not the constructor method.
    if (element) {
        std::vector<NodeUtils::NodeReference> more = EnumerateAdditionalReferences(*element, project);
        references.insert(references.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    // Runs after the merge, so one filter covers both sources. The `new` expressions were recorded
    // with `IsDefiniteFlag` and are meant to pass it.
    if (server.Options().References == ReferencesScope::Strict)
        std::erase_if(references, [](const NodeUtils::NodeReference& reference) { return !reference.IsDefinite(); });
    std::vector<Location> locations;
    // Also removes a place that both searches reported.
    AddLocations(locations, references);
    return locations;
}

// Null and an empty list differ here: null means there was no document, token buffer or tree to
// ask, while an empty list means that no element was resolved at the caret or no implementation
// was found.
std::optional<std::vector<Location>>
ReferencesHandlers::HandleFindImplementation(PhpLanguageServer& server,
                                             const lsp::protocol::ImplementationParams& params, std::stop_token token) {
    NodeUtils::ElementRequest request;
    std::shared_ptr<PhpSourceUnit> unit;
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(params.TextDocument.Uri.value_or(u""));
    if (!document)
        return std::nullopt;
    ParseEditedDocuments(server, u"textDocument/implementation");
    // Looked at after the parse above, so the buffer belongs to the edited text.
    if (!document->TokensBuffer() ||
        !TryGetElementRequest(server, params.TextDocument.Uri.value_or(u""), params.Position,
                              u"textDocument/implementation", request, unit))
        return std::nullopt;
    const nodes::project::IProject& project = document->Project() ? *document->Project() : server.RootProject();
    std::shared_ptr<const NodeUtils::ElementInfo> element;
    std::unique_ptr<refactoring::RefactoringTypeProvider> provider;
    if (!NodeUtils::TryResolveNodeAt(request, &project, element, provider))
        return std::vector<Location>{};
    // Every file of the project, excluded ones too.
    NodeUtils::ReferenceSearch search;
    search.Project = &project;
    search.Stop = token;
    const std::vector<NodeUtils::NodeReference> implementations =
        NodeUtils::ResolveImplementations(search, *element, NodeUtils::ProjectScope);
    std::vector<Location> locations;
    AddLocations(locations, implementations);
    return locations;
}

// When the request cannot be built, `element` and `references` stay empty: the session is then
// cleared and the answer is an empty list.
std::vector<lsp::protocol::DocumentHighlight>
ReferencesHandlers::ProcessHighlight(PhpLanguageServer& server, const lsp::protocol::TextDocumentPositionParams& params,
                                     LinkedEditingSession& session) {
    NodeUtils::ElementRequest request;
    std::shared_ptr<PhpSourceUnit> unit;
    std::shared_ptr<const NodeUtils::ElementInfo> element;
    std::vector<NodeUtils::NodeReference> references;
    // The file's own search still reads the other documents' declarations:
    // the classes its members are reached through.
    ParseEditedDocuments(server, u"textDocument/documentHighlight");
    if (TryGetElementRequest(server, params.TextDocument.Uri.value_or(u""), params.Position,
                             u"textDocument/documentHighlight", request, unit)) {
        std::shared_ptr<PhpTextDocument> document = unit->Document();
        const nodes::project::IProject& project =
            document && document->Project() ? *document->Project() : server.RootProject();
        references =
            NodeUtils::ResolveReferences(SearchOf(server, project), request, NodeUtils::FileScope, nullptr, element);
    }
    // A local variable leaves the session as it is, so a following linked-editing request may
    // still reuse it. No session is started here.
    if (!element || element->NodeKind() != lsp::protocol::NodeKind::LocalVariable)
        session = LinkedEditingSession();
    std::vector<lsp::protocol::DocumentHighlight> highlights;
    for (const auto& reference : references) {
        lsp::protocol::DocumentHighlight highlight;
        highlight.Range = NodeUtils::GetRange(reference);
        // A place that does not map into the document (generated PHP of a
        // template) has no range to show.
        if (highlight.Range != lsp::protocol::Range())
            highlights.push_back(highlight);
    }
    return highlights;
}

std::optional<lsp::protocol::LinkedEditingRanges> ReferencesHandlers::ProcessLinkedEditingRange(
    PhpLanguageServer& server, const lsp::protocol::LinkedEditingRangeParams& params, LinkedEditingSession& session) {
    // With the setting off the document is not even looked up, so both cases share the exit below,
    // which also drops the old session.
    std::shared_ptr<PhpTextDocument> document =
        server.LinkedEditingVariables() ? server.GetOpenedDocument(params.TextDocument.Uri.value_or(u"")) : nullptr;
    if (!document) {
        session = LinkedEditingSession();
        return std::nullopt;
    }
    // The session is replaced when it no longer fits this document and position; otherwise it is
    // carried over from the previous request.
    if (!session.IsAppliableTo(*document, params.Position))
        session = LinkedEditingSession::CreateSession(
            server, document->Project() ? *document->Project() : server.RootProject(), params);
    return session.GetEditingRanges(document->ContentSnap());
}

void ReferencesHandlers::Register(PhpLanguageServer& server) {
    using lsp::protocol::DocumentHighlight;
    using lsp::protocol::ImplementationParams;
    using lsp::protocol::LinkedEditingRangeParams;
    using lsp::protocol::LinkedEditingRanges;
    using lsp::protocol::ReferenceParams;
    using lsp::protocol::TextDocumentPositionParams;
    // The handlers copy this plain pointer, so the server must outlive every call made to them.
    PhpLanguageServer* self = &server;
    // The loop thread alone reads and replaces it.
    auto session = std::make_shared<LinkedEditingSession>();
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, ReferenceParams, std::vector<Location>>(
        server, u"textDocument/references", [self](const ReferenceParams& params, std::stop_token token) {
            return HandleFindReferences(*self, params, token);
        }));
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, ImplementationParams, std::optional<std::vector<Location>>>(
            server, u"textDocument/implementation", [self](const ImplementationParams& params, std::stop_token token) {
                return HandleFindImplementation(*self, params, token);
            }));
    // This handler and the next capture the same shared pointer, which keeps the session alive
    // after `Register` returns. Giving each its own would stop a highlight elsewhere from ending
    // linked editing.
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, TextDocumentPositionParams, std::vector<DocumentHighlight>>(
            server, u"textDocument/documentHighlight",
            [self, session](const TextDocumentPositionParams& params, std::stop_token) {
                return ProcessHighlight(*self, params, *session);
            }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, LinkedEditingRangeParams,
                                                            std::optional<LinkedEditingRanges>>(
        server, u"textDocument/linkedEditingRange",
        [self, session](const LinkedEditingRangeParams& params, std::stop_token) {
            return ProcessLinkedEditingRange(*self, params, *session);
        }));
}

} // namespace quorvale::php::languageserver

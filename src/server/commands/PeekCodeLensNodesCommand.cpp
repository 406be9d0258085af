/*
 * Turns a code lens into a list of places in PHP code and a count for its title. CreateCommand
 * packs a declaration into five text arguments; when the lens is run, InvokeObj reads them back,
 * looks the element up, calls the subclass's Resolve and sends the places found to the editor.
 * Each Resolve asks the shared IPeekSearches object for candidates, and three of the four then
 * filter them. ResolveCountAsync takes the size of the same list, except that the references peek
 * first tries the counters of an open document.
 */
#include "server/commands/PeekCodeLensNodesCommand.h"

#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "protocol/Int32Text.h"
#include "protocol/custom/QuorvaleNotifications.h"
#include "refactoring/RefactoringFactory.h"
#include "server/PhpLanguageServer.h"
#include "server/ReferencesHandlers.h"
#include "server/documents/PhpTextDocument.h"
#include "server/workspace/TypeMembersReferences.h"
#include "services/EditorNodeInfo.h"
#include "services/NodeUtils.h"
#include "support/ClientUri.h"
#include "support/OperationCanceledException.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <algorithm>
#include <thread>

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::protocol::Location;
using lsp::protocol::Position;
using refactoring::NodeReference;

using lsp::utils::NodeUtils;

// Peeks search the whole project of the element, leaving out the files the
// editor's "search.exclude" names (the element's own file stays).
NodeUtils::ReferenceSearch ProjectSearch(PhpLanguageServer& server, WorkspaceProject& workspace) {
    return ReferencesHandlers::SearchOf(server, workspace);
}

// The finders take a command's element by its file's root node: the editor's
// record names its file through the project's file interface, whose address
// is not the root node's.
std::optional<NodeUtils::ElementInfo> AsSearchElement(const codesense::parser::INodeInfo& element) {
    // Three things must hold before a search can start: the element is a NodeInfo, it has a file
    // node and it has a name. Otherwise the result is empty, which the callers turn into an empty
    // list and not an error.
    const auto* info = dynamic_cast<const utils::NodeInfo*>(&element);
    if (!info || !info->FileNode() || !element.ElementName())
        return std::nullopt;
    const auto* root = dynamic_cast<const nodes::GlobalCodeNode*>(info->FileNode().get());
    if (!root)
        return std::nullopt;
    return NodeUtils::ElementInfo(root->Share(root), element.Scope(), *element.ElementName(), element.TypeNames(),
                                  element.NodeKind(), element.ElementSpan());
}

// Holds no state, so one instance can serve several commands. The two reference searches convert
// the element first; the prototype lookup needs only names and a project and skips that step.
class ProjectPeekSearches final : public IPeekSearches {
public:
    std::vector<NodeReference> References(PhpLanguageServer& server, WorkspaceProject& workspace,
                                          const INodeInfo& element) override {
        // An element that cannot be converted yields no references, so its peek is empty and a
        // count based on it is 0.
        std::optional<NodeUtils::ElementInfo> search = AsSearchElement(element);
        return search ? NodeUtils::ResolveReferences(ProjectSearch(server, workspace), *search, NodeUtils::ProjectScope)
                      : std::vector<NodeReference>{};
    }
    std::vector<NodeReference> Implementations(PhpLanguageServer& server, WorkspaceProject& workspace,
                                               const INodeInfo& element) override {
        std::optional<NodeUtils::ElementInfo> search = AsSearchElement(element);
        return search ? NodeUtils::ResolveImplementations(ProjectSearch(server, workspace), *search,
                                                          NodeUtils::ProjectScope)
                      : std::vector<NodeReference>{};
    }
    std::vector<NodeReference> Prototypes(const nodes::project::IProject* project,
                                          const syntax::QualifiedName& typeName,
                                          const syntax::Name& methodName) override {
        return refactoring::RefactoringFactory::FindPrototypes(project, typeName, methodName);
    }
};

} // namespace

// Makes a new object at each call; handlers share one only when they are given the same pointer.
std::shared_ptr<IPeekSearches> IPeekSearches::Default() {
    return std::make_shared<ProjectPeekSearches>();
}

PeekCodeLensNodesCommand::PeekCodeLensNodesCommand(std::shared_ptr<IPeekSearches> searches)
    : searches_(std::move(searches)) {
    // Tests the member because the parameter has already been moved from. Searches() dereferences
    // the pointer unchecked, so a null must be stopped here.
    if (!searches_)
        throw ArgumentNullException("searches");
}

CommandHandler::AnyValue PeekCodeLensNodesCommand::InvokeObj(PhpLanguageServer& server, const Arguments& arguments) {
    // Must come before any indexing below. Four arguments throw; a sixth would be ignored.
    if (!arguments || arguments->size() < 5)
        throw ArgumentException("arguments",
                                "The command '" + text::Utf16ToUtf8(Command()) + "' takes five arguments.");
    // The kind is parsed before the project is fetched, so a bad one fails before any lookup. A
    // null entry fails the same way as text such as "12x".
    const std::optional<std::u16string>& kindText = (*arguments)[4];
    int32_t kind = 0;
    if (!kindText || lsp::protocol::ParseInt32Text(*kindText, kind) != lsp::protocol::Int32TextResult::Ok)
        throw FormatException("The node kind is not a decimal integer.");
    // A null uri becomes empty text for the project lookup but stays absent for the element lookup
    // below. A null name is likewise passed on as absent, while a null type name becomes empty
    // text.
    const std::optional<std::u16string>& uri = (*arguments)[0];
    WorkspaceProject& project = server.EnsureProject(uri.value_or(u""));
    const std::optional<std::u16string>& name = (*arguments)[2];
    std::shared_ptr<const utils::NodeInfo> element =
        utils::NodeInfo::Create(&project, uri ? std::optional<std::u16string_view>(*uri) : std::nullopt,
                                name ? std::optional<std::u16string_view>(*name) : std::nullopt,
                                (*arguments)[3].value_or(u""), static_cast<NodeKind>(kind));
    // The root node is needed for its file name in the notification. An unknown element and a file
    // node of another class both end the command quietly with a null result.
    const auto* root = element ? dynamic_cast<const nodes::GlobalCodeNode*>(element->FileNode().get()) : nullptr;
    if (!root)
        return {};
    std::vector<NodeReference> references = Resolve(server, server.RootProject(), *element);
    // Parsed after the search, so a malformed position throws once the search has run but before
    // anything is sent.
    const std::optional<std::u16string>& positionText = (*arguments)[1];
    Position position =
        Position::Parse(positionText ? std::optional<std::u16string_view>(*positionText) : std::nullopt);
    // Sent even when the list is empty. The position is the one the lens supplied, not one
    // recomputed from the element.
    protocol::custom::QuorvaleNotifications::SendPeekLocations(server.MessageWriter(),
                                                               CommandHandler::ToClientUri(root->FileName().View()),
                                                               position, NodeUtils::ToLocation(references));
    return {};
}

// The token is tested once, before the search starts; Resolve takes no token, so a stop requested
// later does not interrupt it here.
int32_t PeekCodeLensNodesCommand::ResolveCountAsync(PhpLanguageServer& server, WorkspaceProject& workspace,
                                                    const INodeInfo& element, std::stop_token cancel) {
    if (cancel.stop_requested())
        throw lsp::jsonrpc::OperationCanceledException();
    return static_cast<int32_t>(Resolve(server, workspace, element).size());
}

lsp::protocol::Command PeekCodeLensNodesCommand::CreateCommand(std::u16string title, std::u16string_view uri,
                                                               Position position, std::u16string_view elementName,
                                                               std::u16string_view typeName, NodeKind kind) const {
    // The order is a contract with InvokeObj, which reads by index: 0 uri, 1 position, 2 element
    // name, 3 type name, 4 kind. The kind travels as the decimal value of the enum, so a kind
    // whose value is 64 is sent as "64" and cast back from it. Change both methods together.
    std::vector<std::optional<std::u16string>> arguments{std::u16string(uri), position.ToString(),
                                                         std::u16string(elementName), std::u16string(typeName),
                                                         text::Utf8ToUtf16(std::to_string(static_cast<int32_t>(kind)))};
    return lsp::protocol::Command(std::move(title), std::u16string(Command()), std::move(arguments));
}

std::vector<NodeReference> PeekReferencesCommand::Resolve(PhpLanguageServer& server, WorkspaceProject& workspace,
                                                          const INodeInfo& element) {
    std::vector<NodeReference> references = Searches().References(server, workspace, element);
    // Keeps a reference only if it is definite and not a declaration. Of five results with one
    // indefinite and one declaration, three remain, and the lens counts three when it goes through
    // Resolve.
    std::erase_if(references, [](const NodeReference& r) { return !r.IsDefinite() || r.IsDeclaration(); });
    return references;
}

int32_t PeekReferencesCommand::ResolveCountAsync(PhpLanguageServer& server, WorkspaceProject& workspace,
                                                 const INodeInfo& element, std::stop_token cancel) {
    std::optional<NodeKind> memberKind = TypeMembersReferences::IsValidNodeKind(element.NodeKind());
    std::vector<syntax::QualifiedName> types = element.TypeNames();
    const auto* info = dynamic_cast<const utils::NodeInfo*>(&element);
    // The counters are keyed by one type and a member kind, so an element with no type name or
    // several goes to the full search. The size test also guards types.front() below, and the test
    // of info guards its dereference.
    if (memberKind && types.size() == 1 && info && info->FileNode() && element.ElementName()) {
        const text::SharedString file = info->FileNode()->FilePath();
        // A closed file or a document that gives no counter falls through to the search, with the
        // token still unmoved because the only move before it is in a return.
        if (std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(file.View()))
            if (std::shared_ptr<TypeMembersCounter> counter =
                    document->GetTypeMembers(types.front(), *memberKind, server.WorkerFactory()))
                return counter->GetReferencesCountAsync(*element.ElementName(), std::move(cancel));
    }
    // The qualified name calls the base version directly; an unqualified call would come back to
    // this override without end. The base still calls Resolve virtually, so the filter above
    // applies to the count.
    return PeekCodeLensNodesCommand::ResolveCountAsync(server, workspace, element, std::move(cancel));
}

std::vector<NodeReference> PeekImplementationsCommand::Resolve(PhpLanguageServer& server, WorkspaceProject& workspace,
                                                               const INodeInfo& element) {
    std::vector<NodeReference> references = Searches().Implementations(server, workspace, element);
    // The opposite test to the references peek: here only declarations stay, and definiteness is
    // not considered.
    std::erase_if(references, [](const NodeReference& r) { return !r.IsDeclaration(); });
    return references;
}

std::vector<NodeReference> PeekTraitUsesCommand::Resolve(PhpLanguageServer& server, WorkspaceProject& workspace,
                                                         const INodeInfo& element) {
    std::vector<NodeReference> references = Searches().References(server, workspace, element);
    // Looks at the element and its direct container only. A reference whose element is the use
    // clause, or sits immediately inside it, stays; one nested two levels down is removed, as is
    // one without an element.
    std::erase_if(references, [](const NodeReference& r) {
        const syntax::ast::LangElement* at = r.Element();
        auto isUse = [](const syntax::ast::LangElement* e) {
            return e && dynamic_cast<const syntax::ast::TraitsUse*>(e) != nullptr;
        };
        return !(isUse(at) || (at && isUse(at->ContainingElement())));
    });
    return references;
}

std::vector<NodeReference> PeekBaseImplementationCommand::Resolve(PhpLanguageServer&, WorkspaceProject&,
                                                                  const INodeInfo& element) {
    // Clears three modifier flags before comparing, so a private method still equals Method. Any
    // other extra bit makes the comparison fail and the result empty.
    const auto bare = element.NodeKind() & ~(NodeKind::IsInternal | NodeKind::IsIgnored | NodeKind::IsPrivate);
    std::vector<syntax::QualifiedName> types = element.TypeNames();
    if (bare != NodeKind::Method || types.size() != 1 || !element.ElementName())
        return {};
    const auto* info = dynamic_cast<const utils::NodeInfo*>(&element);
    const auto* root = info ? dynamic_cast<const nodes::GlobalCodeNode*>(info->FileNode().get()) : nullptr;
    if (!root)
        return {};
    // The project comes from the source unit of the element's own tree; the workspace argument is
    // left unnamed and unused.
    return Searches().Prototypes(nodes::AstHelpers::GetProject(root->Root().ContainingSourceUnit()), types.front(),
                                 syntax::Name(*element.ElementName()));
}

} // namespace quorvale::php::languageserver

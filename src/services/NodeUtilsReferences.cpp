/*
 * Finds where a PHP element is referenced or implemented, starting from a caret position or from
 * an element already known. A caret is first mapped into the parsed text and resolved to an
 * element together with a type provider; a known element gets its provider from the search's
 * project or, failing that, its own file's. The scope then decides the list of files, and the
 * search runs over that list with the provider. For a constructor given as an element, a second
 * search adds the places that create its class.
 */
#include "services/NodeUtils.h"

#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/TextMapping.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/RefactoringFacts.h"
#include "refactoring/helpers/NameUtils.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "refactoring/visitors/FindReferenceVisitor.h"
#include "services/ProtocolSpanUtils.h"
#include "support/OperationCanceledException.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "types/nodes/ProjectInterfaces.h"

#include <algorithm>
#include <unordered_set>

namespace quorvale::languageserver::utils {

namespace {

namespace ast = php::syntax::ast;
namespace project = php::nodes::project;
using php::refactoring::RefactoringFactory;
using php::refactoring::RefactoringTypeProvider;
using php::refactoring::visitors::FindReferenceVisitor;
using Kind = protocol::NodeKind;
using FileList = NodeUtils::FileList;

// The kind bits a search dispatches on: the type bits and the member bit.
constexpr int32_t SearchKindMask = 959;

// Bits outside the mask, such as 64 or 1024, are ignored, so a kind carrying them still matches.
// The kind asked for must itself lie within the mask, or the comparison can't succeed.
bool IsKind(const php::codesense::parser::INodeInfo& info, Kind kind) {
    return (static_cast<int32_t>(info.NodeKind()) & SearchKindMask) == static_cast<int32_t>(kind);
}

// The project's files, then those of everything it references, each project
// once, in the order the references are listed.
void AddReferencedFiles(const project::IProject& start, FileList& files) {
    // The queue holds bare pointers. The start is owned by the caller, and each reference found on
    // the way is kept alive by `held` until the walk ends.
    std::vector<const project::IReference*> pending{&start};
    std::vector<std::shared_ptr<const project::IReference>> held;
    std::unordered_set<const void*> seen{&start};
    // Walks by index because the loop body appends to `pending`, which may reallocate and would
    // invalidate iterators. The order is breadth first: if A references B and C, and B references
    // D, the files come as A, B, C, D.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // A reference that isn't a project adds no files itself, yet its own references are still
        // followed.
        if (const project::IProject* project = pending[i]->AsProject()) {
            FileList more = project->Files();
            files.insert(files.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        for (auto& reference : pending[i]->References())
            if (reference && seen.insert(reference.get()).second) {
                // The bare pointer is taken before the move on the next line empties `reference`.
                pending.push_back(reference.get());
                held.push_back(std::move(reference));
            }
    }
}

// Gives null for a null project or one without tables. TryResolveNodeAt treats that as a failure,
// while the searches for a known element pass the null on.
std::unique_ptr<RefactoringTypeProvider> ProviderOver(const project::IProject* project) {
    std::shared_ptr<const php::nodes::tables::ITables> tables = project ? project->Tables() : nullptr;
    return tables ? RefactoringTypeProvider::Create(tables) : nullptr;
}

// A known element's provider: over the search's project, else its file's.
std::unique_ptr<RefactoringTypeProvider> ProviderFor(const NodeUtils::ReferenceSearch& search,
                                                     const php::nodes::GlobalCodeNode& file) {
    return ProviderOver(search.Project ? search.Project
                                       : php::nodes::AstHelpers::GetProject(file.Root().ContainingSourceUnit()));
}

std::vector<NodeUtils::NodeReference> Search(const NodeUtils::ReferenceSearch& search, const FileList& files,
                                             const php::refactoring::ITypeProvider* provider,
                                             const php::codesense::parser::INodeInfo& element) {
    // A chunk count of 0 is raised to 1, and the stop token goes along so that the search can be
    // cancelled from outside.
    return RefactoringFactory::FindReferencesInChunks(files, provider, &element,
                                                      std::max<std::size_t>(1, search.Chunks), search.Stop);
}

bool StandsInNew(const NodeUtils::NodeReference& reference) {
    const ast::LangElement* element = reference.Element();
    const ast::LangElement* container = element ? element->ContainingElement() : nullptr;
    if (!container)
        return false;
    // Looks at most two levels up, so the class name counts whether it is the direct child of the
    // `new` expression or has one node in between. Anything deeper doesn't count.
    return ast::NodeCast<ast::NewEx>(container) ||
           (container->ContainingElement() && ast::NodeCast<ast::NewEx>(container->ContainingElement()));
}

// The class's references that name it in a `new` expression: they run the
// constructor too.
std::vector<NodeUtils::NodeReference>
ResolveReferencesToNewClass(const NodeUtils::ReferenceSearch& search, const FileList& files,
                            const php::refactoring::ITypeProvider* provider,
                            const std::shared_ptr<const php::nodes::GlobalCodeNode>& file,
                            const php::syntax::QualifiedName& type, php::syntax::Span span) {
    // The class is described by a temporary element that carries the constructor's file and span.
    // It lives on the stack, which suffices because the search finishes before this function
    // returns.
    const NodeUtils::ElementInfo typeInfo(file, nullptr, type.ToString(), {}, Kind::Type, span);
    std::vector<NodeUtils::NodeReference> found = Search(search, files, provider, typeInfo);
    std::erase_if(found, [](const NodeUtils::NodeReference& reference) { return !StandsInNew(reference); });
    return found;
}

} // namespace

bool NodeUtils::IsConstructorName(std::u16string_view name) noexcept {
    // PHP method names ignore case, so `__CONSTRUCT` is a constructor as well.
    return php::refactoring::helpers::NameUtils::EqualsIgnoringCase(name, u"__construct");
}

bool NodeUtils::IsConstructor(const php::codesense::parser::INodeInfo& element) {
    // Exactly one type name is required because ResolveReferences takes the first one as the class
    // to look for.
    return IsKind(element, Kind::Method) && element.ElementName() && IsConstructorName(*element.ElementName()) &&
           element.TypeNames().size() == 1;
}

bool NodeUtils::TryResolveNodeAt(const ElementRequest& request, const project::IProject* project,
                                 std::shared_ptr<const ElementInfo>& element,
                                 std::unique_ptr<RefactoringTypeProvider>& typeProvider) {
    // Both outputs are cleared first and filled together at the very end, so a false result leaves
    // both null.
    element.reset();
    typeProvider.reset();
    if (!request.File || !request.Mapping)
        return false;
    std::unique_ptr<RefactoringTypeProvider> provider = ProviderOver(project);
    if (!provider)
        return false;
    const int32_t offset = projection::TextMapping(*request.Mapping)
                               .MapFromSource(ProtocolSpanUtils::ToLinePosition(request.Position), false, true);
    // A negative offset means that the position couldn't be mapped, and there is nothing to look
    // up.
    if (offset < 0)
        return false;
    // Just the lowest bit of the flags matters here: 3 passes true, 2 passes false.
    std::shared_ptr<const ElementInfo> found = php::refactoring::visitors::FindNodeVisitor::FindNodeAt(
        request.File, offset, provider.get(), (request.Flags & 1) != 0);
    if (!found)
        return false;
    // Every keyword of a loop finds the loop's keywords, which the search of
    // "break" collects.
    if ((static_cast<int32_t>(found->NodeKind()) & static_cast<int32_t>(Kind::TypeMask)) ==
            static_cast<int32_t>(Kind::Keyword) &&
        found->ElementName() && php::refactoring::RefactoringFacts::IsLoopKeyword(*found->ElementName()))
        found = std::make_shared<const ElementInfo>(found->FileNode(), found->Scope(), u"break", found->TypeNameList(),
                                                    found->NodeKind(), found->ElementSpan());
    element = std::move(found);
    typeProvider = std::move(provider);
    return true;
}

FileList NodeUtils::SearchFiles(const ReferenceSearch& search, const php::codesense::parser::INodeInfo& element,
                                int32_t scope) {
    const std::shared_ptr<const php::nodes::GlobalCodeNode> own = FindReferenceVisitor::FileOf(element);
    FileList files;
    switch (scope) {
    case FileScope:
        // File scope returns before the exclusion filter, so the element's own file is searched
        // even if it is excluded.
        if (own)
            files.push_back(own);
        return files;
    case ProjectScope:
        if (search.Project)
            files = search.Project->Files();
        break;
    case ReferencedScope:
        if (search.Project)
            AddReferencedFiles(*search.Project, files);
        break;
    case WorkspaceScope:
        // Without a workspace the scope falls back to the project, which gives the same files as
        // the referenced scope.
        if (const project::IProject* workspace = search.Workspace ? search.Workspace : search.Project)
            AddReferencedFiles(*workspace, files);
        break;
    default:
        return files;
    }
    const std::u16string ownPath = own ? std::u16string(own->FilePath().View()) : std::u16string();
    // Null entries are dropped here, and the replacement loop below relies on that when it
    // dereferences each file. The element's own path is exempt from exclusion.
    std::erase_if(files, [&](const std::shared_ptr<const project::IFileInfo>& file) {
        if (!file)
            return true;
        const quorvale::text::SharedString path = file->FilePath();
        return search.IsExcluded && path.View() != ownPath && search.IsExcluded(path.View());
    });
    // The element's own file is searched in the tree the element was found
    // in, so its references describe the same text.
    if (own)
        for (auto& file : files)
            if (file.get() != own.get() && file->FilePath().View() == ownPath)
                file = own;
    return files;
}

std::vector<NodeUtils::NodeReference>
NodeUtils::ResolveReferences(const ReferenceSearch& search, const ElementRequest& request, int32_t scope,
                             const std::function<bool(const ElementInfo&)>& filter,
                             std::shared_ptr<const ElementInfo>& element) {
    element.reset();
    std::shared_ptr<const ElementInfo> found;
    std::unique_ptr<RefactoringTypeProvider> provider;
    // The filter sees an element only once it has been resolved. If it refuses, the caller's
    // `element` stays null and no file is searched.
    if (!TryResolveNodeAt(request, search.Project, found, provider) || (filter && !filter(*found)))
        return {};
    element = found;
    return Search(search, SearchFiles(search, *found, scope), provider.get(), *found);
}

std::vector<NodeUtils::NodeReference> NodeUtils::ResolveReferences(const ReferenceSearch& search,
                                                                   const php::codesense::parser::INodeInfo& element,
                                                                   int32_t scope) {
    const std::shared_ptr<const php::nodes::GlobalCodeNode> file = FindReferenceVisitor::FileOf(element);
    if (!file)
        return {};
    const std::unique_ptr<RefactoringTypeProvider> provider = ProviderFor(search, *file);
    const FileList files = SearchFiles(search, element, scope);
    std::vector<NodeReference> found = Search(search, files, provider.get(), element);
    // The `new` references are appended after those of the constructor itself; the combined list
    // is neither sorted nor checked for duplicates.
    if (IsConstructor(element)) {
        std::vector<NodeReference> created = ResolveReferencesToNewClass(
            search, files, provider.get(), file, element.TypeNames().front(), element.ElementSpan());
        found.insert(found.end(), std::make_move_iterator(created.begin()), std::make_move_iterator(created.end()));
    }
    return found;
}

std::vector<NodeUtils::NodeReference>
NodeUtils::ResolveImplementations(const ReferenceSearch& search, const php::codesense::parser::INodeInfo& element,
                                  int32_t scope) {
    const std::shared_ptr<const php::nodes::GlobalCodeNode> file = FindReferenceVisitor::FileOf(element);
    if (!file)
        return {};
    const std::unique_ptr<RefactoringTypeProvider> provider = ProviderFor(search, *file);
    std::vector<NodeReference> found =
        RefactoringFactory::FindImplementationsAt(SearchFiles(search, element, scope), provider.get(), &element);
    // The finder isn't given the stop token, so cancellation is noticed only once it returns. The
    // results are then discarded by the exception instead of being returned.
    if (search.Stop.stop_requested())
        throw jsonrpc::OperationCanceledException();
    return found;
}

} // namespace quorvale::languageserver::utils

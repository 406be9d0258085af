/*
 * Walks syntax trees to collect references, and matches the items of `use` statements against a
 * searched name. A walk starts from one scope or from a whole file; both set the current file
 * first, and each reference added during the walk is stamped with it before it goes to the
 * collection. The current file is dropped when the walk ends, so references found outside a walk
 * must bring their own. The alias-aware finder picks the walk from the node info: its scope if it
 * has one, otherwise the given files.
 */
#include "refactoring/visitors/FindReferenceVisitor.h"

#include "nodes/LazyFileNode.h"
#include "refactoring/NodeInfo.h"
#include "refactoring/helpers/NameUtils.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using helpers::NameUtils;
using syntax::QualifiedName;
using syntax::Span;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

// AsList works with the finder's own list; a collection passed in is not owned and must outlive
// the finder.
FindReferenceVisitor::FindReferenceVisitor(const ITypeProvider* typeProvider, IReferenceCollection* references)
    : ContextVisitor(typeProvider), references_(references ? references : &own_) {}

std::shared_ptr<const nodes::GlobalCodeNode>
FindReferenceVisitor::ParsedFile(const std::shared_ptr<const nodes::project::IFileInfo>& file) {
    // A file kept without its tree (closed in the editor) is parsed again.
    if (const auto* lazy = dynamic_cast<const nodes::LazyFileNode*>(file.get()))
        return lazy->Tree();
    // The cast shares ownership with the entry. Any other kind of file becomes null, which
    // VisitFileInfo takes as nothing to walk.
    return std::dynamic_pointer_cast<const nodes::GlobalCodeNode>(file);
}

std::shared_ptr<const nodes::GlobalCodeNode> FindReferenceVisitor::FileOf(const codesense::parser::INodeInfo& info) {
    if (auto* own = dynamic_cast<const implementation::NodeInfo*>(&info))
        return own->FileNode();
    // Any other record names its file by the opaque pointer of the semantic model.
    auto* node = static_cast<const nodes::GlobalCodeNode*>(info.File());
    if (!node)
        return nullptr;
    // The pointer addresses the node but shares the ownership held by its lifetime owner, so no
    // second count is started for the same object.
    return std::shared_ptr<const nodes::GlobalCodeNode>(node->LifetimeOwner(), node);
}

// Reads `file_`, so it belongs inside VisitScope or VisitFileInfo; elsewhere the reference would
// have no file.
NodeReference FindReferenceVisitor::AddReference(Span span, const LangElement* element, MatchKind match,
                                                 bool isDeclaration, bool includesDollar, const SimpleUse* useItem,
                                                 bool isWrittenDifferently, const std::optional<std::u16string>& name,
                                                 std::shared_ptr<const LangElement> madeElement) {
    NodeReference reference(file_, element, useItem,
                            NodeReference::MakeFlags(match, isDeclaration, includesDollar, isWrittenDifferently), span,
                            std::move(madeElement));
    references_->Add(reference, name);
    return reference;
}

NodeReference FindReferenceVisitor::AddReferenceIn(const std::shared_ptr<const nodes::GlobalCodeNode>& file, Span span,
                                                   const LangElement* element, MatchKind match,
                                                   std::shared_ptr<const LangElement> madeElement) {
    NodeReference reference(file, element, nullptr, NodeReference::MakeFlags(match, false, false, false), span,
                            std::move(madeElement));
    references_->Add(reference, std::nullopt);
    return reference;
}

void FindReferenceVisitor::VisitScope(const LangElement* scope, const std::shared_ptr<const nodes::GlobalCodeNode>& file) {
    if (!scope)
        throw ArgumentNullException("scope");
    if (!file)
        throw ArgumentNullException("file");
    file_ = file;
    // Clears `file_` on every way out, exceptions included, so the finder doesn't keep a tree
    // alive after the walk. It resets to null and not to the earlier value, so walks must not be
    // nested.
    struct Clear {
        std::shared_ptr<const nodes::GlobalCodeNode>& file;
        ~Clear() { file.reset(); }
    } clear{file_};
    VisitSubtree(const_cast<LangElement&>(*scope), file.get());
}

void FindReferenceVisitor::VisitFileInfo(const std::shared_ptr<const nodes::project::IFileInfo>& file) {
    if (!file)
        throw ArgumentNullException("IFileInfo");
    std::shared_ptr<const nodes::GlobalCodeNode> parsed = ParsedFile(file);
    if (!parsed)
        return;
    file_ = std::move(parsed);
    struct Clear {
        std::shared_ptr<const nodes::GlobalCodeNode>& file;
        ~Clear() { file.reset(); }
    } clear{file_};
    // The qualified name bypasses virtual dispatch: an override of VisitGlobalCode in a derived
    // finder is not run for the root.
    ContextVisitor::VisitGlobalCode(const_cast<GlobalCode&>(file_->Root()), file_.get());
}

std::vector<NodeReference> FindReferenceVisitor::AsList() {
    // The type of the collection decides, so a ReferencesList passed in by the caller is accepted
    // as well.
    auto* list = dynamic_cast<ReferencesList*>(references_);
    if (!list)
        throw NotSupportedException("The references were given to another collection");
    return list->Take();
}

// The node info is kept as a plain pointer and read again during the search, so it must outlive
// the finder.
FindAliasedReferenceVisitor::FindAliasedReferenceVisitor(const codesense::parser::INodeInfo* info,
                                                         const ITypeProvider* typeProvider, syntax::AliasKind kind)
    : FindReferenceVisitor(typeProvider), info_(info), kind_(kind) {
    if (!info)
        throw ArgumentNullException("INodeInfo");
    const std::optional<std::u16string>& name = info->ElementName();
    searched_ = QualifiedName::Parse(name ? std::u16string_view(*name) : std::u16string_view(), true);
}

bool FindAliasedReferenceVisitor::IsAliasElement() const noexcept {
    // `Unknown` acts as the empty set of flags: `Type | IsAlias` masked with `IsAlias` leaves a
    // bit set, plain `Type` leaves none.
    return (info_->NodeKind() & NodeKind::IsAlias) != NodeKind::Unknown;
}
bool FindAliasedReferenceVisitor::IsSimpleNameElement() const noexcept {
    return (info_->NodeKind() & NodeKind::IsSimpleName) != NodeKind::Unknown;
}
bool FindAliasedReferenceVisitor::IsTemplateElement() const noexcept {
    return (info_->NodeKind() & NodeKind::IsTemplateTypeName) != NodeKind::Unknown;
}

QualifiedName FindAliasedReferenceVisitor::SearchedBaseAsGlobal() const {
    return QualifiedName(searched_.Name());
}

void FindAliasedReferenceVisitor::WalkSearchScope(FileSequence files) {
    // An element with a scope, such as an alias, can't be referenced outside it, so `files` is
    // ignored. The node info must then have a file, or VisitScope throws.
    if (const LangElement* scope = info_->Scope()) {
        VisitScope(scope, FileOf(*info_));
        return;
    }
    for (const auto& file : files)
        VisitFileInfo(file);
}

void FindAliasedReferenceVisitor::VisitUseStatement(UseStatement& x) {
    // `use`, `use function` and `use const` have separate name tables, so a statement of another
    // kind can't match.
    if (x.Kind() != kind_)
        return;
    const LangElement* container = CurrentNamespace() ? static_cast<const LangElement*>(CurrentNamespace())
                                                      : static_cast<const LangElement*>(CurrentRoot());
    for (UseBase* use : x.Uses()) {
        if (auto* simple = dynamic_cast<SimpleUse*>(use))
            ReportAlias(*simple, container);
        else if (auto* group = dynamic_cast<GroupUse*>(use))
            for (SimpleUse* item : group->Uses())
                if (item)
                    ReportAlias(*item, container);
    }
}

void FindAliasedReferenceVisitor::ReportAlias(const SimpleUse& item, const LangElement* container) {
    const bool separateAlias = item.HasSeparateAlias();
    if (IsAliasElement()) {
        // Searching for an alias counts only names given with `as`. The target name of the item is
        // a different element and is not reported.
        if (separateAlias && NameUtils::EqualsIgnoringCase(item.Alias().Name().View(), searched_.Name().View()))
            AddReference(item.Alias().Span(), container, MatchKind::Definite, false, false, &item);
        return;
    }
    const QualifiedName& used = item.Name().QualifiedName();
    // For an element written as a simple name the global name matches too: with `App\strlen`
    // searched, `use function strlen` is a hit.
    const bool matches = NameUtils::NamesEqual(used, searched_) ||
                         (IsSimpleNameElement() && NameUtils::NamesEqual(used, SearchedBaseAsGlobal()));
    if (!matches)
        return;
    AddReference(item.Name().Span(), container, MatchKind::Definite, false, false, &item);
    // An alias of the matched name refers to the same element. The last argument compares exactly,
    // including case: `Foo as Bar` and `Foo as foo` are marked as written differently, `Foo as
    // Foo` is not.
    if (separateAlias)
        AddReference(item.Alias().Span(), container, MatchKind::Definite, false, false, &item,
                     item.Alias().Name().View() != used.Name().View());
}

} // namespace quorvale::php::refactoring::visitors

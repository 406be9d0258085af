// The base of the reference finders, and the `use`-statement matching that
// the finders of global names (functions, constants, types) share.
#pragma once

#include "codesense/parser/INodeInfo.h"
#include "refactoring/NodeReference.h"
#include "refactoring/visitors/ContextVisitor.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvale::php::nodes::project {
class IFileInfo;
}

namespace quorvale::php::refactoring::visitors {

/// The files a search walks, in order. Entries that are not parsed files
/// contribute nothing.
using FileSequence = std::span<const std::shared_ptr<const nodes::project::IFileInfo>>;

class FindReferenceVisitor : public ContextVisitor {
public:
    /// `references` is where findings go; null gives the finder its own list.
    explicit FindReferenceVisitor(const ITypeProvider* typeProvider, IReferenceCollection* references = nullptr);

    IReferenceCollection& References() noexcept { return *references_; }

    /// Walks one subtree of `file`; a missing scope fails naming "scope", a
    /// missing file naming "file".
    void VisitScope(const syntax::ast::LangElement* scope, const std::shared_ptr<const nodes::GlobalCodeNode>& file);
    /// Walks a whole file; non-parsed files give nothing. A null file fails
    /// naming "IFileInfo".
    void VisitFileInfo(const std::shared_ptr<const nodes::project::IFileInfo>& file);
    /// The references found, when the collection is the finder's own list;
    /// another collection fails with a not-supported error.
    std::vector<NodeReference> AsList();

    /// The parsed file behind a file entry, sharing its ownership (a file
    /// kept without its tree gets it made again); null for others.
    static std::shared_ptr<const nodes::GlobalCodeNode>
    ParsedFile(const std::shared_ptr<const nodes::project::IFileInfo>& file);
    /// The file of a node info as a shared pointer; null when it has none.
    static std::shared_ptr<const nodes::GlobalCodeNode> FileOf(const codesense::parser::INodeInfo& info);

protected:
    NodeReference AddReference(syntax::Span span, const syntax::ast::LangElement* element, MatchKind match,
                               bool isDeclaration = false, bool includesDollar = false,
                               const syntax::ast::SimpleUse* useItem = nullptr, bool isWrittenDifferently = false,
                               const std::optional<std::u16string>& name = std::nullopt,
                               std::shared_ptr<const syntax::ast::LangElement> madeElement = nullptr);
    /// A reference found outside a walk, in `file`.
    NodeReference AddReferenceIn(const std::shared_ptr<const nodes::GlobalCodeNode>& file, syntax::Span span,
                                 const syntax::ast::LangElement* element, MatchKind match,
                                 std::shared_ptr<const syntax::ast::LangElement> madeElement = nullptr);

private:
    ReferencesList own_;
    IReferenceCollection* references_;
    std::shared_ptr<const nodes::GlobalCodeNode> file_;
};

/// Shares the search scope of the global-name finders and matches the items
/// of `use` statements of the finder's kind.
class FindAliasedReferenceVisitor : public FindReferenceVisitor {
public:
    /// A null node info fails naming "INodeInfo".
    FindAliasedReferenceVisitor(const codesense::parser::INodeInfo* info, const ITypeProvider* typeProvider,
                                syntax::AliasKind kind);

    const codesense::parser::INodeInfo& ElementInfo() const noexcept { return *info_; }
    const QualifiedName& SearchedName() const noexcept { return searched_; }

    void VisitUseStatement(syntax::ast::UseStatement& x) override;

protected:
    bool IsAliasElement() const noexcept;
    bool IsSimpleNameElement() const noexcept;
    bool IsTemplateElement() const noexcept;
    /// `SearchedName` has no namespace part.
    bool SearchedIsSimple() const noexcept { return searched_.Namespaces().empty(); }
    /// The global name made of the searched base name alone.
    QualifiedName SearchedBaseAsGlobal() const;
    /// The walk of a search: the node info's scope alone when it has one,
    /// otherwise every file in order.
    void WalkSearchScope(FileSequence files);

    void ReportAlias(const syntax::ast::SimpleUse& item, const syntax::ast::LangElement* container);

private:
    const codesense::parser::INodeInfo* info_;
    QualifiedName searched_;
    syntax::AliasKind kind_;
};

} // namespace quorvale::php::refactoring::visitors

// The entry points of reference search: the element's references by its
// kind, the declarations a method overrides, the declaration locations of a
// semantic node, and the search of a file list in chunks on the pool.
#pragma once

#include "codesense/parser/INodeInfo.h"
#include "refactoring/NodeReference.h"
#include "refactoring/visitors/FindReferenceVisitor.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvale::php::nodes {
class BaseAstNode;
}
namespace quorvale::php::nodes::tables {
class ITableFunction;
}
namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::syntax::ast {
class GlobalCode;
}

namespace quorvale::php::refactoring {

namespace codeactions {
class SortUsesCodeAction;
}

class RefactoringFactory {
public:
    using NodeKind = ::quorvale::languageserver::protocol::NodeKind;
    using FileSequence = visitors::FileSequence;
    /// One kind's search: files, type provider (may be null), element.
    using Search = std::vector<NodeReference> (*)(FileSequence, const ITypeProvider*,
                                                  const codesense::parser::INodeInfo*);

    RefactoringFactory() = delete;

    /// The references of the element in the files, in the order found. No
    /// element, or one without a name, gives none; an unknown kind fails with
    /// "Not handled '<kind>'.".
    static std::vector<NodeReference> FindReferencesAt(FileSequence files, const ITypeProvider* typeProvider,
                                                       const codesense::parser::INodeInfo* info);
    /// The implementations of a type or a method; empty until a search is registered.
    static std::vector<NodeReference> FindImplementationsAt(FileSequence files, const ITypeProvider* typeProvider,
                                                            const codesense::parser::INodeInfo* info);
    /// The declarations of the method of the first base class of `typeName`
    /// that declares `methodName`; interfaces and traits are not consulted.
    static std::vector<NodeReference> FindPrototypes(const nodes::project::IProject* project,
                                                     const syntax::QualifiedName& typeName,
                                                     const syntax::Name& methodName);

    /// Registers the search of one of the kinds that the member, label and
    /// keyword finders serve (label, keyword, field, method, class constant),
    /// or of implementations (`NodeKind::Unknown`). Registration happens at
    /// start-up, before searches run.
    static void Register(NodeKind kind, Search search);

    /// The search run on `chunks` pieces of the file list at once on the
    /// thread pool, the pieces' lists joined in file order; equal to one walk
    /// of the whole list. The element's scope, when it has one, is walked once.
    /// Once `stop` is requested the pieces not yet begun are skipped and the
    /// search fails as cancelled when the running ones are done.
    static std::vector<NodeReference> FindReferencesInChunks(FileSequence files, const ITypeProvider* typeProvider,
                                                             const codesense::parser::INodeInfo* info,
                                                             std::size_t chunks, std::stop_token stop = {});

    /// The kind as its enumeration text ("Namespace", "Method", "Type, IsAlias").
    static std::u16string KindText(NodeKind kind);

    /// With the remove-unused bit in `flags` and unused uses in `file`: the
    /// action removing them and the span covering them. Otherwise false, no
    /// action and the invalid span.
    static bool TryGetRemoveUnusedUsesCodeAction(syntax::ast::GlobalCode* file, int32_t flags,
                                                 std::shared_ptr<codeactions::SortUsesCodeAction>& action,
                                                 syntax::Span& span);
};

class TableHelpers {
public:
    TableHelpers() = delete;
    /// The declaration locations of a function or method: each part of a
    /// merged function in order; one definite declaration for a source
    /// declaration; nothing otherwise.
    static std::vector<NodeReference> ResolveReferences(const nodes::tables::ITableFunction* function);
    static std::vector<NodeReference> ResolveReferences(const nodes::BaseAstNode* node);
};

} // namespace quorvale::php::refactoring

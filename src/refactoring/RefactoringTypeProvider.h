// Type questions of the refactorings answered from flow analysis and the
// project's class graph.
#pragma once

#include "refactoring/ITypeProvider.h"
#include "syntax/QualifiedName.h"
#include "syntax/VariableName.h"

#include <functional>
#include <memory>
#include <unordered_set>

namespace quorvale::php::controlflow {
class ClassRefGraph;
}
namespace quorvale::php::controlflow::analysis {
class ILocalsTable;
}
namespace quorvale::php::nodes::tables {
class ITables;
class ITableType;
class ITableTypeMember;
} // namespace quorvale::php::nodes::tables

namespace quorvale::php::refactoring {

/// Made per request: the graph comes from `ClassRefGraph::Get`, which gives
/// the project's tables' graph of the calling worker, so walk colours and
/// added nodes are never shared between threads. The provider holds that
/// graph (so `Graph()` and its nodes stay valid while the provider lives)
/// and keeps nothing else, and a provider is used by the thread that made it.
class RefactoringTypeProvider final : public ITypeProvider {
public:
    using NameSet = std::unordered_set<syntax::QualifiedName>;
    /// The member a class declares, or null.
    using MemberSelector =
        std::function<std::shared_ptr<const nodes::tables::ITableTypeMember>(const nodes::tables::ITableType&)>;

    /// A null graph fails with an argument-null error naming "ClassRefGraph".
    explicit RefactoringTypeProvider(std::shared_ptr<controlflow::ClassRefGraph> graph);
    /// Over `ClassRefGraph::Get(tables)`; null tables fail naming "ITables".
    static std::unique_ptr<RefactoringTypeProvider> Create(const std::shared_ptr<const nodes::tables::ITables>& tables);

    std::vector<syntax::QualifiedName> GetTypeOf(const syntax::ast::LangElement* scope,
                                                 const syntax::ast::Expression* expression) const override;
    syntax::QualifiedName GetTypeOf(const syntax::ast::LangElement* scope,
                                    const syntax::ast::TypeRef* type) const override;

    /// The flow-analysis state of the routine that holds `element`, analysing
    /// it on demand through its file's project; false without one.
    static bool TryResolveLocalsTable(const syntax::ast::LangElement* element,
                                      std::shared_ptr<const controlflow::analysis::ILocalsTable>& table);

    /// Whether the member `member` declared by `declaring` is the same member
    /// for `candidate`. `visited` holds the declaring classes examined so far.
    bool IsSameMemberOf(NameSet& visited, const syntax::QualifiedName& declaring,
                        const syntax::QualifiedName& candidate, const MemberDescriptor& member, bool checkAssignable,
                        bool followTraits) const;
    /// `a` is assignable from `b`.
    bool IsAssignable(const syntax::QualifiedName& a, const syntax::QualifiedName& b, bool followTraits) const;
    /// The base-most class of `name`'s hierarchy whose declaration `select`
    /// finds a member in (a private one ends the walk); `name` itself when
    /// none does. A null selector fails naming "predicate".
    syntax::QualifiedName FindBase(const syntax::QualifiedName& name, const MemberSelector& select) const;
    syntax::QualifiedName FindBaseWithField(const syntax::QualifiedName& name, const syntax::VariableName& field) const;
    syntax::QualifiedName FindBaseWithConstant(const syntax::QualifiedName& name, std::u16string_view constant) const;

    controlflow::ClassRefGraph& Graph() const noexcept { return *graph_; }

private:
    bool SameThroughTraitUsers(NameSet& visited, const syntax::QualifiedName& trait, const syntax::QualifiedName& other,
                               const MemberDescriptor& member, bool checkAssignable, bool traitIsDeclaring) const;

    std::shared_ptr<controlflow::ClassRefGraph> graph_;
};

} // namespace quorvale::php::refactoring

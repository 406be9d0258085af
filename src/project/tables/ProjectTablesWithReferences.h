// The symbol tables through which analysis and the editor features see a
// project as a whole: its own files together with everything it references
// (packages, the built-in library, frameworks that are references), in the
// project's reference order.
#pragma once

#include "types/ClassRefGraph.h"
#include "types/IHasPhpEnvironment.h"
#include "types/nodes/AnalysisExtensionInterfaces.h"
#include "types/nodes/DynamicTablesInterfaces.h"
#include "types/nodes/ITypeInheritanceGraph.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace quorvale::php::nodes::project::containers {

class ProjectContainer;

/// Classes and functions found in several places merge into one merged
/// declaration; constants ask the references before the project; globals and
/// files take the first hit; superglobal names go to the built-in
/// superglobals only. Lookups take no lock of their own.
///
/// The class graph is per worker (a graph is not thread-safe): one for a
/// thread and the large-stack threads it hands its walks to, made on the
/// first request, renewed when `Version` moves (a reference's files
/// changed) and dropped for every thread when a file of the project changes
/// or its references change; a caller that still holds an old graph keeps
/// it alive, and nothing else does: a graph's nodes, bound ones too, go with
/// its version. The graphs refer to these tables without owning them.
class ProjectTablesWithReferences final : public virtual tables::ITablesWithClassGraph,
                                          public virtual INodesCollection,
                                          public virtual IGlobalNodesCollection,
                                          public virtual tables::ISummaryTables,
                                          public virtual tables::IDynamicTables,
                                          public virtual tables::ITypeInheritanceGraph,
                                          public virtual controlflow::analysis::tables::IHasPhpEnvironment,
                                          public virtual frameworks::ICfgAnalysisExtension {
public:
    /// The class a project's installed packages may still know when nothing
    /// else does (the built-in "composer" book); null when it knows none.
    /// Installed by the composer support; without it there is no fallback.
    using ComposerFallback =
        std::function<std::shared_ptr<const tables::ITableType>(const ProjectContainer&, const syntax::QualifiedName&)>;

    /// Follows the project's node and reference changes until `Dispose`.
    explicit ProjectTablesWithReferences(ProjectContainer& project);
    ~ProjectTablesWithReferences() override;
    ProjectTablesWithReferences(const ProjectTablesWithReferences&) = delete;
    ProjectTablesWithReferences& operator=(const ProjectTablesWithReferences&) = delete;

    ProjectContainer& Project() const noexcept { return project_; }

    /// The project's own version alone when it has no references; else a
    /// mix of it with every reference's version and position, so that no two
    /// changes cancel out.
    int32_t Version() const override;
    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableConstant> GetConstant(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableVar> GetGlobalVar(const syntax::VariableName& name) const override;
    std::shared_ptr<const IFileInfo> GetFile(std::u16string_view path) const override;
    /// Lent by the project and its references; a merge of several, and the
    /// composer fallback's answer, are kept for the scope.
    const tables::ITableType* LendClass(const syntax::QualifiedName& name) const override;
    const tables::ITableFunction* LendFunction(const syntax::QualifiedName& name) const override;
    const tables::ITableConstant* LendConstant(const syntax::QualifiedName& name) const override;
    const tables::ITypeInheritanceGraph* AsTypeInheritanceGraph() const override { return this; }
    const tables::IDynamicTables* AsDynamicTables() const override { return this; }
    const frameworks::ICfgAnalysisExtension* AsCfgAnalysisExtension() const override { return this; }
    /// The id of the project's environment, or null without one.
    const environments::PhpEnvironmentId* EnvironmentId() const;
    const environments::PhpEnvironmentId* PhpEnvironmentId() const override { return EnvironmentId(); }

    /// The project's declarations, then each reference's; nothing merged.
    NodeList<IFunctionNode> Functions() const override;
    NodeList<ITypeNode> Types() const override;
    NodeList<IConstantNode> Constants() const override;
    NodeList<IVariableNode> GlobalVars() const override;

    NodeList<IVariableNode> AutoGlobalVars() const override;
    NodeList<IKeywordNode> Keywords() const override;
    NodeList<IKeywordNode> PHPDocKeywords() const override;
    std::shared_ptr<const INode> GetSelfNode(const syntax::ast::TypeDecl* typeDecl) const override;
    std::shared_ptr<const INode> GetParentNode(const syntax::ast::TypeDecl* typeDecl) const override;
    std::shared_ptr<const INode> GetStaticNode(const syntax::ast::TypeDecl* typeDecl) const override;
    NodeList<IFunctionNode> MagicFunctions() const override { return {}; }
    NodeList<IMethodNode> MagicMethods() const override;

    text::SharedString GetGlobalVarSummary(const syntax::VariableName& name) const override;
    text::SharedString GetThisVarSummary() const override;
    text::SharedString GetPseudoConstantSummary(int32_t kind) const override;

    void SetDynamicProperty(const tables::DynamicPropertyKey& key, std::u16string_view sourceFile,
                            std::u16string_view routineId, const controlflow::typeref::TypeRefContext& context,
                            typeref::TypeRefMask mask) const override;
    std::shared_ptr<const IFieldNode> GetDynamicProperty(const tables::DynamicPropertyKey& key) const override;
    std::shared_ptr<const IFieldNode> ReadDynamicProperty(const tables::DynamicPropertyKey& key,
                                                          std::span<const std::u16string_view> readers,
                                                          uint64_t& revision) const override;
    void AddDynamicPropertyReaders(std::span<const tables::DynamicPropertyRead> reads,
                                   std::span<const std::u16string_view> readers) const override;
    NodeList<IFieldNode> EnumerateDynamicProperties(const syntax::QualifiedName& type) const override;

    /// The project's answer, then each reference's; one list when several answer.
    tables::TableTypeList GetSubTypes(const syntax::QualifiedName& name) const override;
    tables::TableTypeList GetTraitUsers(const syntax::QualifiedName& name) const override;

    /// The first of the project's frameworks that knows, in their order.
    /// Nothing once disposed, and nothing for a call a framework makes into
    /// these tables while this thread is inside one (no recursion).
    bool TryGetFunctionReturnType(const tables::ITableFunction& function,
                                  std::span<const syntax::ast::Expression* const> arguments,
                                  controlflow::typeref::TypeRefContext& table,
                                  typeref::TypeRefMask& result) const override;
    bool TryGetArrayItemType(typeref::TypeRefMask array, const syntax::ast::Expression* index,
                             controlflow::typeref::TypeRefContext& table, typeref::TypeRefMask& result) const override;

    /// The calling worker's graph at the current version; a change of
    /// version makes the next request build a new one.
    std::shared_ptr<controlflow::ClassRefGraph> SharedGraph() const override;
    /// Forgets the graph of every thread.
    void DropGraphs() const;
    /// Forgets the graph of every thread when the kept graphs hold more than
    /// `nodes` nodes together (none: whatever they hold); true when they did.
    /// (A graph's nodes hold the declarations they met, and with them the
    /// trees of closed files.)
    bool DropGraphsPast(std::optional<std::size_t> nodes) const;
    /// The number of workers whose graph is kept.
    std::size_t GraphCount() const;

    static void SetComposerFallback(ComposerFallback fallback);

    /// Stops following the project; lookups still answer. Runs once.
    void Dispose();
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }

private:
    class ReferencesScope;

    /// Asks each framework that extends the analysis until one knows.
    template <class Ask>
    bool AskFrameworks(Ask ask) const;

    /// The project's list, then each reference's.
    template <class T>
    NodeList<T> Concatenated(NodeList<T> (INodesCollection::*list)() const) const;
    tables::TableTypeList
    Inheritance(tables::TableTypeList (tables::ITypeInheritanceGraph::*ask)(const syntax::QualifiedName&) const,
                const syntax::QualifiedName& name) const;

    std::size_t HeldNodesNoLock() const;

    ProjectContainer& project_;
    // Tells apart views whose addresses a later view may reuse, for the
    // per-thread shortcut to the graph.
    const uint64_t id_;
    mutable std::mutex graphsLock_;
    struct VersionedGraph {
        std::shared_ptr<controlflow::ClassRefGraph> Graph;
        int32_t Version = 0;
    };
    // By the work identity of the thread that asked.
    mutable std::unordered_map<int32_t, VersionedGraph> graphs_;
    // Moves on every drop; a thread's remembered graph of an older
    // generation is stale.
    mutable std::atomic<uint64_t> generation_{0};
    // Moves whenever the project's references change.
    std::atomic<uint64_t> referencesGeneration_{0};
    uint64_t updatedToken_ = 0;
    uint64_t removedToken_ = 0;
    uint64_t referencesToken_ = 0;
    std::atomic<bool> disposed_{false};
};

} // namespace quorvale::php::nodes::project::containers

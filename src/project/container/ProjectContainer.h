// The abstract project: one parsed node per file path (the node store), a
// version that moves whenever the store or the environment changes, the
// events its followers subscribe to, and the services it creates on first
// use (references, frameworks, folder content, conventions) and disposes with
// itself.
//
// Threads: any thread may read, update or remove nodes. The store is a map in
// eight shards, each behind its own reader-writer lock held only to find or
// swap one entry; `Version` changes by atomic increments only. Events are
// raised on the changing thread after the store changed, never under a lock.
// Lazily created members are published once: the first caller stores its
// value under a brief lock, a caller that lost the race disposes or drops its
// own copy. A container is always held by a `std::shared_ptr` (its members
// hand out pointers that keep it alive).
#pragma once

#include "nodes/AwaitableCounter.h"
#include "nodes/ProjectExtension.h"
#include "project/composer/ComposerNodesCollection.h"
#include "project/container/FilePathComparer.h"
#include "project/container/IProjectContainer.h"
#include "syntax/LanguageFeatures.h"
#include "types/IHasPhpEnvironment.h"
#include "types/nodes/DynamicTablesInterfaces.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/FrameworkInterfaces.h"
#include "types/nodes/ITypeInheritanceGraph.h"
#include "types/nodes/ProjectInterfaces.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace quorvale::editorconfig {
class IConventionProvider;
}

namespace quorvale::php::nodes::project {
class IProjectFolderContentService;
class FolderContentService;
} // namespace quorvale::php::nodes::project

namespace quorvale::php::nodes::project::containers {

namespace tbl = ::quorvale::php::nodes::tables;
namespace fw = ::quorvale::php::nodes::frameworks;

/// The symbol tables of a container's own files. Made by the container in its
/// constructor over itself; they follow its node events until disposed.
class IProjectOwnTables : public virtual INodesCollection,
                          public virtual tbl::ITypeInheritanceGraph,
                          public virtual tbl::IDynamicTables {
public:
    virtual void Dispose() = 0;
};

/// The project's analysis: the owner of its tables with references.
class IProjectAnalysis {
public:
    virtual ~IProjectAnalysis() = default;
    /// The project's view together with its references.
    virtual std::shared_ptr<const tbl::ITables> Tables() const = 0;
    virtual void Dispose() = 0;
    /// Analyses one file and hands its diagnostics to the project; nothing
    /// until the flow analysis makes the project's analysis.
    virtual void AnalyseNode(const std::shared_ptr<const IFileInfo>& node) { (void)node; }
    /// Re-analyses every file in the background (vendor files too when
    /// `includeVendor`); nothing until the flow analysis makes the analysis.
    virtual void ReanalyseAll(bool includeVendor) { (void)includeVendor; }
};

struct FileUpdatedEventArgs {
    std::shared_ptr<const IFileInfo> Node;
    /// Valid only during the call.
    std::u16string_view Text;
};

struct FileRemovedEventArgs {
    text::SharedString FilePath;
    std::shared_ptr<const IFileInfo> Node;
};

class ProjectContainer;

/// Raised with no arguments but the container (`Closed`, `ReferencesChanged`,
/// `UpdateCompleted`).
using ContainerEvent = utils::EventSource<ProjectContainer&>;

/// The count of installed-package sets whose background indexing is pending;
/// process-wide, shared by every project.
class IndexingCounter {
public:
    IndexingCounter() = delete;
    static ::php::kestrune::language::nodes::AwaitableCounter& Instance();
};

class ProjectContainer : public virtual IProjectContainer,
                         public virtual tbl::ITypeInheritanceGraph,
                         public virtual tbl::IDynamicTables,
                         public virtual tbl::ISummaryTables,
                         public virtual IGlobalNodesCollection,
                         public virtual IProjectWithPharFiles,
                         public virtual IProjectWithLogger,
                         public virtual controlflow::analysis::tables::IHasPhpEnvironment,
                         public std::enable_shared_from_this<ProjectContainer> {
public:
    using EnvironmentChangedEvent = utils::EventSource<const environments::EnvironmentChangedEventArgs&>;
    using FileUpdatedEvent = utils::EventSource<ProjectContainer&, const FileUpdatedEventArgs&>;
    using FileRemovedEvent = utils::EventSource<ProjectContainer&, const FileRemovedEventArgs&>;
    /// Work started by `RunAsync`; it may throw (the error is logged).
    using BackgroundWork = std::function<void(std::stop_token)>;

    ~ProjectContainer() override;
    ProjectContainer(const ProjectContainer&) = delete;
    ProjectContainer& operator=(const ProjectContainer&) = delete;

    // --- Node store -------------------------------------------------------

    std::shared_ptr<const IFileInfo> GetNode(std::u16string_view path) const override;
    /// A disposed container fails with an object-disposed error naming
    /// "ProjectContainer"; then as `IProjectContainer::UpdateNode`.
    void UpdateNode(std::shared_ptr<const IFileInfo> node, std::optional<std::u16string_view> text,
                    ContainerUpdateFlags flags) override;
    bool RemoveNode(std::u16string_view path) override;
    void RemoveNodesWithinDirectory(std::u16string_view directory) override;
    /// A snapshot of every stored node, in no particular order.
    std::vector<std::shared_ptr<const IFileInfo>> Files() const override;
    std::shared_ptr<const IFileInfo> File(std::u16string_view path) const override { return GetNode(path); }
    std::size_t NodeCount() const;

    NodeUpdatedEvent& NodeUpdated() const override { return nodeUpdated_; }
    NodeRemovedEvent& NodeRemoved() const override { return nodeRemoved_; }
    FileUpdatedEvent& FileUpdated() const { return fileUpdated_; }
    FileRemovedEvent& FileRemoved() const { return fileRemoved_; }
    EnvironmentChangedEvent& EnvironmentChanged() const override { return environmentChanged_; }
    ContainerEvent& ReferencesChanged() const { return referencesChanged_; }
    ContainerEvent& UpdateCompleted() const { return updateCompleted_; }
    ContainerEvent& Closed() const { return closed_; }

    // --- ITables (the own files), INodesCollection ------------------------

    int32_t Version() const override { return version_.load(std::memory_order_acquire); }
    std::shared_ptr<const tbl::ITableType> GetClass(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tbl::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tbl::ITableConstant> GetConstant(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tbl::ITableVar> GetGlobalVar(const syntax::VariableName& name) const override;
    std::shared_ptr<const IFileInfo> GetFile(std::u16string_view path) const override { return GetNode(path); }
    const tbl::ITableType* LendClass(const syntax::QualifiedName& name) const override;
    const tbl::ITableFunction* LendFunction(const syntax::QualifiedName& name) const override;
    const tbl::ITableConstant* LendConstant(const syntax::QualifiedName& name) const override;
    const IProject* AsProject() const override { return this; }
    const tbl::ITypeInheritanceGraph* AsTypeInheritanceGraph() const override { return this; }
    NodeList<IFunctionNode> Functions() const override;
    NodeList<ITypeNode> Types() const override;
    NodeList<IConstantNode> Constants() const override;
    NodeList<IVariableNode> GlobalVars() const override;
    tbl::TableTypeList GetSubTypes(const syntax::QualifiedName& name) const override;
    tbl::TableTypeList GetTraitUsers(const syntax::QualifiedName& name) const override;
    void SetDynamicProperty(const tbl::DynamicPropertyKey& key, std::u16string_view sourceFile,
                            std::u16string_view routineId, const controlflow::typeref::TypeRefContext& context,
                            typeref::TypeRefMask mask) const override;
    std::shared_ptr<const IFieldNode> GetDynamicProperty(const tbl::DynamicPropertyKey& key) const override;
    std::shared_ptr<const IFieldNode> ReadDynamicProperty(const tbl::DynamicPropertyKey& key,
                                                          std::span<const std::u16string_view> readers,
                                                          uint64_t& revision) const override;
    void AddDynamicPropertyReaders(std::span<const tbl::DynamicPropertyRead> reads,
                                   std::span<const std::u16string_view> readers) const override;
    NodeList<IFieldNode> EnumerateDynamicProperties(const syntax::QualifiedName& type) const override;

    /// The own tables (null after `Dispose`).
    IProjectOwnTables* OwnTables() const noexcept { return ownTables_.get(); }
    /// The project with its references: the analysis's view; this container's
    /// own tables when it has no analysis.
    std::shared_ptr<const tbl::ITables> Tables() const override;
    IProjectAnalysis* Analysis() const noexcept { return analysis_.get(); }

    // --- Global nodes and summaries ----------------------------------------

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
    /// The magic constant's manual text: 0 line, 1 file, 2 class, 4 function,
    /// 5 method, 6 property, 7 namespace, 8 dir; none for 3 (trait) and others.
    text::SharedString GetPseudoConstantSummary(int32_t kind) const override;

    // --- Environment, frameworks, references --------------------------------

    std::shared_ptr<const environments::IPhpEnvironment> Environment() const;
    /// The same object again does nothing; else stores it, raises
    /// `EnvironmentChanged` and increments `Version`.
    void SetEnvironment(std::shared_ptr<const environments::IPhpEnvironment> environment);
    /// Null without an environment.
    const environments::PhpEnvironmentId* PhpEnvironmentId() const override;

    /// The frameworks after `UpdateFrameworks`; empty after `Dispose`.
    fw::FrameworkList GetFrameworks() const;
    const fw::IProjectFrameworks* Frameworks() const override { return &frameworksView_; }
    void UpdateFrameworks() const;
    /// The framework providers of every registered resolver (made once).
    std::vector<std::shared_ptr<fw::IProjectFrameworks>> FrameworkProviders() const;

    /// The references of every reference provider, then the framework
    /// providers that are references; empty after `Dispose`.
    ReferenceList References() const override;
    void EnsureReferences() const;
    std::vector<std::shared_ptr<IProjectReferences>> ReferenceProviders() const;

    const IProjectSettingsStorage* Settings() const override { return settings_.get(); }

    // --- Services ----------------------------------------------------------

    /// The folder content service, one per container (none for phar projects,
    /// a project without folder and after `Dispose`).
    virtual std::shared_ptr<IProjectFolderContentService> ContentService() const;
    /// The .editorconfig conventions of `ProjectDir`, or null when it is no
    /// existing folder.
    virtual std::shared_ptr<editorconfig::IConventionProvider> ConventionProvider() const;
    /// The project's composer view, made and initialised on first use while
    /// `EnableComposerNodes` and not disposed; null otherwise.
    std::shared_ptr<ComposerNodesCollection> ComposerNodes() const;
    /// The composer view exists and knows at least one installed.json.
    bool HasComposerPackages() const;
    std::shared_ptr<const IProjectLogger> Logger() const override { return nullptr; }

    /// A service of kind T, or null: `IProjectFolderContentService`,
    /// `editorconfig::IConventionProvider`, `IProjectLogger`,
    /// `IComposerNodesCollection`, `ComposerNodesCollection`.
    template <class T>
    std::shared_ptr<T> GetService() const;

    /// Runs `work` on the shared thread pool; an error it ends with goes to
    /// the logger. Completes at once without work or when stop is requested.
    virtual std::shared_future<void> RunAsync(BackgroundWork work, std::stop_token cancellation);

    // --- Overridable behaviour (base answers in comments) ----------------------

    virtual bool EnableFileWatcher() const { return true; }
    /// None.
    std::shared_ptr<const IPharProject> GetPharFile(std::u16string_view path) const override;
    virtual text::SharedString ProjectName() const = 0;
    text::SharedString ProjectDir() const override = 0;
    /// Short open tags and every language level (0x1fff1).
    virtual syntax::LanguageFeatures LanguageFeatures() const;
    /// `EnableComposerNodes` and composer indexing pending.
    virtual bool IsLoadPending() const;
    /// Bits 1 and 3 while a load is pending, else bits 0, 1, 3 and 5.
    virtual int32_t WarningFlags() const;
    virtual void EnqueueNode(const std::shared_ptr<const IFileInfo>& node);
    virtual void EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>& nodes);
    virtual bool IsUserIdle() const;
    virtual bool EnableComposerNodes() const = 0;
    /// False.
    virtual bool IsOpenedInEditor(const IFileInfo& node) const;
    /// Nothing.
    virtual void CheckIfUpdateCompleted() {}
    /// No providers.
    virtual std::vector<std::shared_ptr<IProjectReferences>> ResolveReferences() const { return {}; }
    /// True for `PharProjectContainer`s.
    virtual bool IsPharProject() const { return false; }
    /// Raises `Closed` while everything is still there; then disposes the
    /// composer view and the content service, stops creating lazy members,
    /// lets go of reference and framework providers, drops every node
    /// (without `NodeRemoved`), empties the frameworks, disposes the tables
    /// and the conventions and deletes the recorded generated files. Later
    /// calls do nothing.
    virtual void Dispose();
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }

    /// Composer indexing: completes with true once no indexing is pending;
    /// at once with false when `EnableComposerNodes` is off.
    std::shared_future<bool> ComposerNodesIndexingTask() const;

    // --- Generated files ------------------------------------------------------

    /// Records a file this project generated; at `Dispose` it is deleted
    /// unless `keep`. Only regular files below `GeneratedSourcesRoot`,
    /// reached without a link, are ever deleted.
    void RecordGeneratedFile(std::u16string_view path, bool keep = false);
    /// The private folder of generated declaration sources, the library's
    /// `GeneratedSourcesFolder::Root`; setting it replaces that folder (tests)
    /// and the empty path restores the default.
    static void SetGeneratedSourcesRoot(std::filesystem::path root);
    static std::filesystem::path GeneratedSourcesRoot();

    // --- Process-wide registrations ----------------------------------------

    /// Resolvers asked, in registration order, for a project's framework
    /// providers; none until the framework support registers them.
    using FrameworkProvidersResolver =
        std::function<std::shared_ptr<fw::IProjectFrameworks>(const ProjectContainer& project)>;
    static void RegisterFrameworkResolver(FrameworkProvidersResolver resolver);
    static void ClearFrameworkResolvers();
    /// Makes the analysis of every container constructed from then on (the
    /// flow analysis installs one); without it a container's analysis owns
    /// its tables and analyses nothing. Null restores that.
    using AnalysisFactory = std::unique_ptr<IProjectAnalysis> (*)(ProjectContainer& project);
    static void SetAnalysisFactory(AnalysisFactory factory) noexcept;

protected:
    /// Makes the own tables and the analysis over this container; derived
    /// constructors run after it, so the tables see every event.
    ProjectContainer();

    /// As `UpdateNode`, but stores only when `accept` (called with the stored
    /// node or null, under the lock of the node's path) agrees, so that the
    /// test and the store are one step for that path; false when refused.
    bool UpdateNodeIf(std::shared_ptr<const IFileInfo> node, std::u16string_view text, ContainerUpdateFlags flags,
                      const std::function<bool(const IFileInfo* current)>& accept);
    /// As `RemoveNode`, but only while `expected` (when not null) is the
    /// stored node.
    bool RemoveNodeIf(std::u16string_view path, const IFileInfo* expected);

    /// A derived project may set its settings once while constructing.
    void SetSettings(std::shared_ptr<const IProjectSettingsStorage> settings) { settings_ = std::move(settings); }

    /// Raise the file notifications; the base calls the handlers on the
    /// calling thread.
    virtual void RaiseEvent(const FileUpdatedEvent& handler, const FileUpdatedEventArgs& args);
    virtual void RaiseEvent(const FileRemovedEvent& handler, const FileRemovedEventArgs& args);
    virtual void RaiseEvent(const EnvironmentChangedEvent& handler,
                            const environments::EnvironmentChangedEventArgs& args);

private:
    struct Shard {
        mutable std::shared_mutex Lock;
        std::unordered_map<std::u16string, std::shared_ptr<const IFileInfo>, FilePathComparer::HashFn,
                           FilePathComparer::EqualFn>
            Nodes;
    };
    static constexpr std::size_t ShardCount = 8;

    /// The published-once members and the handlers hooked on them.
    struct ReferenceState;
    struct FrameworkState;

    Shard& ShardOf(std::u16string_view path) const noexcept;
    void IncrementVersion() noexcept { version_.fetch_add(1, std::memory_order_acq_rel); }
    void RaiseRemoved(const text::SharedString& path, const std::shared_ptr<const IFileInfo>& node);
    void OnReferencesChanged() const;
    void DisposeReferenceProviders();
    void DisposeFrameworkProviders();
    void DeleteGeneratedFiles();
    void DisposeComposerNodes();

    class FrameworksView final : public fw::IProjectFrameworks {
    public:
        explicit FrameworksView(const ProjectContainer& owner) : owner_(owner) {}
        std::shared_ptr<const fw::FrameworkList> Frameworks() const override;
        utils::EventSource<const fw::FrameworksChangedEventArgs&>& FrameworksChanged() const override {
            return changed_;
        }

    private:
        const ProjectContainer& owner_;
        mutable utils::EventSource<const fw::FrameworksChangedEventArgs&> changed_;
    };

    mutable std::array<Shard, ShardCount> shards_;
    std::atomic<int32_t> version_{0};
    std::atomic<bool> disposeStarted_{false};
    std::atomic<bool> disposed_{false};
    std::atomic<int64_t> idleTimeTicks_;

    mutable NodeUpdatedEvent nodeUpdated_;
    mutable NodeRemovedEvent nodeRemoved_;
    mutable FileUpdatedEvent fileUpdated_;
    mutable FileRemovedEvent fileRemoved_;
    mutable EnvironmentChangedEvent environmentChanged_;
    mutable ContainerEvent referencesChanged_;
    mutable ContainerEvent updateCompleted_;
    mutable ContainerEvent closed_;
    EnvironmentChangedEvent::Token ownEnvironmentHandler_ = 0;

    std::unique_ptr<IProjectOwnTables> ownTables_;
    std::unique_ptr<IProjectAnalysis> analysis_;
    std::shared_ptr<const IProjectSettingsStorage> settings_;

    mutable std::mutex environmentLock_;
    std::shared_ptr<const environments::IPhpEnvironment> environment_;

    // Guards the published-once members below: held only to test, publish
    // or take a pointer, never while creating, disposing or raising.
    mutable std::mutex lazyLock_;
    mutable std::shared_ptr<IProjectFolderContentService> contentService_;
    mutable std::shared_ptr<editorconfig::IConventionProvider> conventions_;
    mutable std::shared_ptr<ComposerNodesCollection> composerNodes_;
    mutable std::shared_ptr<ReferenceState> references_;
    mutable std::shared_ptr<FrameworkState> frameworks_;

    // The frameworks list, kept in line with the providers by `UpdateFrameworks`.
    mutable std::mutex frameworksListLock_;
    mutable std::shared_ptr<const fw::FrameworkList> frameworkList_;
    mutable std::atomic<bool> frameworksResolved_{false};
    FrameworksView frameworksView_{*this};

    mutable std::mutex generatedLock_;
    std::unordered_map<std::u16string, bool, FilePathComparer::HashFn, FilePathComparer::EqualFn> generated_;
};

template <class T>
std::shared_ptr<T> ProjectContainer::GetService() const {
    if constexpr (std::is_same_v<T, IProjectFolderContentService>)
        return ContentService();
    else if constexpr (std::is_same_v<T, editorconfig::IConventionProvider>)
        return ConventionProvider();
    else if constexpr (std::is_same_v<T, const IProjectLogger>)
        return Logger();
    else if constexpr (std::is_same_v<T, IComposerNodesCollection> || std::is_same_v<T, ComposerNodesCollection>)
        return ComposerNodes();
    else
        return nullptr;
}

} // namespace quorvale::php::nodes::project::containers

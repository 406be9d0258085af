#include "project/tables/ProjectTablesWithReferences.h"

#include "project/container/ProjectContainer.h"
#include "syntax/LargeStackRunner.h"
#include "text/ReadEpochs.h"
#include "types/MergedClass.h"
#include "types/MergedFunction.h"

#include <algorithm>

namespace quorvale::php::nodes::project::containers {

namespace merged = controlflow::analysis::tables;
using controlflow::ClassRefGraph;

namespace {

std::atomic<uint64_t> nextViewId{1};

// Installed rarely (once by the composer support), read on every miss of a
// class lookup: readers load one pointer; every installed fallback is kept,
// so a reader never sees one freed.
std::mutex composerFallbackLock;
std::vector<std::unique_ptr<const ProjectTablesWithReferences::ComposerFallback>> composerFallbacks;
std::atomic<const ProjectTablesWithReferences::ComposerFallback*> composerFallback{nullptr};

/// The calling thread's last graph, so that repeated requests of one view
/// take no lock. It does not own the graph: a graph (with its bound nodes)
/// dies with its version once its callers let go, not when this thread next
/// asks.
struct ThreadGraph {
    uint64_t ViewId = 0;
    uint64_t Generation = 0;
    int32_t Version = 0;
    std::weak_ptr<ClassRefGraph> Graph;
};
thread_local ThreadGraph threadGraph;

/// The calling thread's copy of the last view's references: lookups read
/// the list without the container's lock and without touching a shared
/// count. A list replaced while a lookup of this thread still walks it (a
/// reference asking the view again) is kept until the outermost lookup ends.
struct ThreadReferences {
    uint64_t ViewId = 0;
    uint64_t Generation = 0;
    std::shared_ptr<const ReferenceList> List;
    std::vector<std::shared_ptr<const ReferenceList>> Retired;
    int Depth = 0;
};
thread_local ThreadReferences threadReferences;

/// The views whose framework extension call this thread is inside.
thread_local std::vector<uint64_t> insideFrameworkCall;

/// The finalizer of SplitMix64: every input bit reaches every output bit.
constexpr uint64_t Mix(uint64_t x) noexcept {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

} // namespace

/// One lookup's view of the references, valid until it ends.
class ProjectTablesWithReferences::ReferencesScope {
public:
    explicit ReferencesScope(const ProjectTablesWithReferences& view) : mine_(threadReferences) {
        ++mine_.Depth;
        // The generation is read before the list, so a change between the
        // two reads leaves a copy that is already marked stale.
        const uint64_t generation = view.referencesGeneration_.load(std::memory_order_acquire);
        if (mine_.ViewId != view.id_ || mine_.Generation != generation || !mine_.List || view.IsDisposed()) {
            auto fresh = std::make_shared<const ReferenceList>(view.project_.References());
            // A read scope may hold what the old list's tables lent: the
            // list is kept as long.
            if (mine_.List && text::ReadEpochs::Reading())
                text::ReadEpochs::KeepWhileReading(std::move(mine_.List));
            else if (mine_.List)
                mine_.Retired.push_back(std::move(mine_.List));
            mine_.List = std::move(fresh);
            // A disposed view hears of no change: it never reuses a copy.
            mine_.ViewId = view.IsDisposed() ? 0 : view.id_;
            mine_.Generation = generation;
        }
        list_ = mine_.List.get();
    }
    ~ReferencesScope() {
        if (--mine_.Depth == 0)
            mine_.Retired.clear();
    }
    ReferencesScope(const ReferencesScope&) = delete;
    ReferencesScope& operator=(const ReferencesScope&) = delete;

    const ReferenceList& List() const noexcept { return *list_; }
    ReferenceList::const_iterator begin() const noexcept { return list_->begin(); }
    ReferenceList::const_iterator end() const noexcept { return list_->end(); }

private:
    ThreadReferences& mine_;
    const ReferenceList* list_;
};

ProjectTablesWithReferences::ProjectTablesWithReferences(ProjectContainer& project)
    : project_(project), id_(nextViewId.fetch_add(1, std::memory_order_relaxed)) {
    updatedToken_ = project_.NodeUpdated().Add([this](const NodeUpdatedEventArgs&) { DropGraphs(); });
    removedToken_ = project_.NodeRemoved().Add([this](const NodeRemovedEventArgs&) { DropGraphs(); });
    referencesToken_ = project_.ReferencesChanged().Add([this](ProjectContainer&) {
        referencesGeneration_.fetch_add(1, std::memory_order_acq_rel);
        DropGraphs();
    });
}

ProjectTablesWithReferences::~ProjectTablesWithReferences() {
    Dispose();
}

void ProjectTablesWithReferences::Dispose() {
    if (disposed_.exchange(true, std::memory_order_acq_rel))
        return;
    project_.NodeUpdated().Remove(updatedToken_);
    project_.NodeRemoved().Remove(removedToken_);
    project_.ReferencesChanged().Remove(referencesToken_);
}

void ProjectTablesWithReferences::SetComposerFallback(ComposerFallback fallback) {
    std::lock_guard lock(composerFallbackLock);
    const ComposerFallback* installed = nullptr;
    if (fallback) {
        composerFallbacks.push_back(std::make_unique<const ComposerFallback>(std::move(fallback)));
        installed = composerFallbacks.back().get();
    }
    composerFallback.store(installed, std::memory_order_release);
}

int32_t ProjectTablesWithReferences::Version() const {
    const int32_t own = project_.Version();
    const ReferencesScope references(*this);
    if (references.List().empty())
        return own;
    uint64_t hash = Mix(static_cast<uint32_t>(own));
    uint64_t position = 0;
    for (const auto& reference : references) {
        ++position;
        const uint32_t version = reference ? static_cast<uint32_t>(reference->Version()) : 0u;
        hash = Mix(hash ^ Mix(position << 32 | version));
    }
    return static_cast<int32_t>(static_cast<uint32_t>(hash ^ (hash >> 32)));
}

std::shared_ptr<const tables::ITableType>
ProjectTablesWithReferences::GetClass(const syntax::QualifiedName& name) const {
    std::shared_ptr<const tables::ITableType> result = project_.GetClass(name);
    for (const auto& reference : ReferencesScope(*this))
        if (reference)
            result = merged::MergedClass::Merge(result, reference->GetClass(name));
    if (!result)
        if (const ComposerFallback* fallback = composerFallback.load(std::memory_order_acquire))
            result = (*fallback)(project_, name);
    return result;
}

std::shared_ptr<const tables::ITableFunction>
ProjectTablesWithReferences::GetFunction(const syntax::QualifiedName& name) const {
    std::shared_ptr<const tables::ITableFunction> result = project_.GetFunction(name);
    for (const auto& reference : ReferencesScope(*this))
        if (reference)
            result = merged::MergedFunction::Merge(result, reference->GetFunction(name));
    return result;
}

std::shared_ptr<const tables::ITableConstant>
ProjectTablesWithReferences::GetConstant(const syntax::QualifiedName& name) const {
    // A built-in or package constant wins over one the project defines again.
    for (const auto& reference : ReferencesScope(*this))
        if (reference)
            if (auto constant = reference->GetConstant(name))
                return constant;
    return project_.GetConstant(name);
}

const tables::ITableType* ProjectTablesWithReferences::LendClass(const syntax::QualifiedName& name) const {
    text::ReadEpochs::ExpectReading();
    const tables::ITableType* found = project_.LendClass(name);
    for (const auto& reference : ReferencesScope(*this))
        if (reference)
            if (const tables::ITableType* more = reference->LendClass(name)) {
                // Several declarations merge into a node made anew.
                if (found)
                    return KeepLent(GetClass(name));
                found = more;
            }
    if (!found)
        if (const ComposerFallback* fallback = composerFallback.load(std::memory_order_acquire))
            return KeepLent((*fallback)(project_, name));
    return found;
}

const tables::ITableFunction* ProjectTablesWithReferences::LendFunction(const syntax::QualifiedName& name) const {
    text::ReadEpochs::ExpectReading();
    const tables::ITableFunction* found = project_.LendFunction(name);
    for (const auto& reference : ReferencesScope(*this))
        if (reference)
            if (const tables::ITableFunction* more = reference->LendFunction(name)) {
                if (found)
                    return KeepLent(GetFunction(name));
                found = more;
            }
    return found;
}

const tables::ITableConstant* ProjectTablesWithReferences::LendConstant(const syntax::QualifiedName& name) const {
    text::ReadEpochs::ExpectReading();
    for (const auto& reference : ReferencesScope(*this))
        if (reference)
            if (const tables::ITableConstant* constant = reference->LendConstant(name))
                return constant;
    return project_.LendConstant(name);
}

std::shared_ptr<const tables::ITableVar>
ProjectTablesWithReferences::GetGlobalVar(const syntax::VariableName& name) const {
    if (syntax::VariableName::IsAutoGlobalVariableName(name.View())) {
        for (const auto& superglobal : project_.AutoGlobalVars())
            if (superglobal && superglobal->Name().View() == name.View())
                return std::shared_ptr<const tables::ITableVar>(
                    superglobal, static_cast<const tables::ITableVar*>(superglobal.get()));
        return nullptr;
    }
    if (auto global = project_.GetGlobalVar(name))
        return global;
    for (const auto& reference : ReferencesScope(*this))
        if (reference)
            if (auto global = reference->GetGlobalVar(name))
                return global;
    return nullptr;
}

std::shared_ptr<const IFileInfo> ProjectTablesWithReferences::GetFile(std::u16string_view path) const {
    if (auto file = project_.GetFile(path))
        return file;
    for (const auto& reference : ReferencesScope(*this))
        if (reference)
            if (auto file = reference->GetFile(path))
                return file;
    return nullptr;
}

const environments::PhpEnvironmentId* ProjectTablesWithReferences::EnvironmentId() const {
    return project_.PhpEnvironmentId();
}

template <class T>
NodeList<T> ProjectTablesWithReferences::Concatenated(NodeList<T> (INodesCollection::*list)() const) const {
    NodeList<T> result = (project_.*list)();
    for (const auto& reference : ReferencesScope(*this))
        if (reference) {
            NodeList<T> more = ((*reference).*list)();
            result.insert(result.end(), more.begin(), more.end());
        }
    return result;
}

NodeList<IFunctionNode> ProjectTablesWithReferences::Functions() const {
    return Concatenated(&INodesCollection::Functions);
}

NodeList<ITypeNode> ProjectTablesWithReferences::Types() const {
    return Concatenated(&INodesCollection::Types);
}

NodeList<IConstantNode> ProjectTablesWithReferences::Constants() const {
    return Concatenated(&INodesCollection::Constants);
}

NodeList<IVariableNode> ProjectTablesWithReferences::GlobalVars() const {
    return Concatenated(&INodesCollection::GlobalVars);
}

NodeList<IVariableNode> ProjectTablesWithReferences::AutoGlobalVars() const {
    return project_.AutoGlobalVars();
}

NodeList<IKeywordNode> ProjectTablesWithReferences::Keywords() const {
    return project_.Keywords();
}

NodeList<IKeywordNode> ProjectTablesWithReferences::PHPDocKeywords() const {
    return project_.PHPDocKeywords();
}

std::shared_ptr<const INode> ProjectTablesWithReferences::GetSelfNode(const syntax::ast::TypeDecl* typeDecl) const {
    return project_.GetSelfNode(typeDecl);
}

std::shared_ptr<const INode> ProjectTablesWithReferences::GetParentNode(const syntax::ast::TypeDecl* typeDecl) const {
    return project_.GetParentNode(typeDecl);
}

std::shared_ptr<const INode> ProjectTablesWithReferences::GetStaticNode(const syntax::ast::TypeDecl* typeDecl) const {
    return project_.GetStaticNode(typeDecl);
}

NodeList<IMethodNode> ProjectTablesWithReferences::MagicMethods() const {
    return project_.MagicMethods();
}

text::SharedString ProjectTablesWithReferences::GetGlobalVarSummary(const syntax::VariableName& name) const {
    if (!syntax::VariableName::IsAutoGlobalVariableName(name.View())) {
        for (const auto& reference : ReferencesScope(*this)) {
            // References have no accessor for their summaries; those that
            // keep some implement the summary interface.
            const auto* summaries = dynamic_cast<const tables::ISummaryTables*>(reference.get());
            if (!summaries)
                continue;
            if (text::SharedString summary = summaries->GetGlobalVarSummary(name); !summary.IsNull())
                return summary;
        }
    }
    return project_.GetGlobalVarSummary(name);
}

text::SharedString ProjectTablesWithReferences::GetThisVarSummary() const {
    return project_.GetThisVarSummary();
}

text::SharedString ProjectTablesWithReferences::GetPseudoConstantSummary(int32_t kind) const {
    return project_.GetPseudoConstantSummary(kind);
}

void ProjectTablesWithReferences::SetDynamicProperty(const tables::DynamicPropertyKey& key,
                                                     std::u16string_view sourceFile, std::u16string_view routineId,
                                                     const controlflow::typeref::TypeRefContext& context,
                                                     typeref::TypeRefMask mask) const {
    project_.SetDynamicProperty(key, sourceFile, routineId, context, mask);
}

std::shared_ptr<const IFieldNode>
ProjectTablesWithReferences::GetDynamicProperty(const tables::DynamicPropertyKey& key) const {
    return project_.GetDynamicProperty(key);
}

std::shared_ptr<const IFieldNode> ProjectTablesWithReferences::ReadDynamicProperty(
    const tables::DynamicPropertyKey& key, std::span<const std::u16string_view> readers, uint64_t& revision) const {
    return project_.ReadDynamicProperty(key, readers, revision);
}

void ProjectTablesWithReferences::AddDynamicPropertyReaders(std::span<const tables::DynamicPropertyRead> reads,
                                                            std::span<const std::u16string_view> readers) const {
    project_.AddDynamicPropertyReaders(reads, readers);
}

NodeList<IFieldNode> ProjectTablesWithReferences::EnumerateDynamicProperties(const syntax::QualifiedName& type) const {
    return project_.EnumerateDynamicProperties(type);
}

tables::TableTypeList ProjectTablesWithReferences::Inheritance(
    tables::TableTypeList (tables::ITypeInheritanceGraph::*ask)(const syntax::QualifiedName&) const,
    const syntax::QualifiedName& name) const {
    tables::TableTypeList result = (project_.*ask)(name);
    for (const auto& reference : ReferencesScope(*this)) {
        const tables::ITypeInheritanceGraph* graph = reference ? reference->AsTypeInheritanceGraph() : nullptr;
        if (!graph)
            continue;
        tables::TableTypeList answer = (graph->*ask)(name);
        if (answer.empty())
            continue;
        if (result.empty())
            result = std::move(answer);
        else
            result.insert(result.end(), answer.begin(), answer.end());
    }
    return result;
}

tables::TableTypeList ProjectTablesWithReferences::GetSubTypes(const syntax::QualifiedName& name) const {
    return Inheritance(&tables::ITypeInheritanceGraph::GetSubTypes, name);
}

tables::TableTypeList ProjectTablesWithReferences::GetTraitUsers(const syntax::QualifiedName& name) const {
    return Inheritance(&tables::ITypeInheritanceGraph::GetTraitUsers, name);
}

template <class Ask>
bool ProjectTablesWithReferences::AskFrameworks(Ask ask) const {
    if (IsDisposed() ||
        std::find(insideFrameworkCall.begin(), insideFrameworkCall.end(), id_) != insideFrameworkCall.end())
        return false;
    insideFrameworkCall.push_back(id_);
    struct Leave {
        ~Leave() { insideFrameworkCall.pop_back(); }
    } leave;
    for (const auto& framework : project_.GetFrameworks()) {
        // Frameworks offer the extension by implementing it.
        const auto* extension = dynamic_cast<const frameworks::ICfgAnalysisExtension*>(framework.get());
        if (extension && ask(*extension))
            return true;
    }
    return false;
}

bool ProjectTablesWithReferences::TryGetFunctionReturnType(const tables::ITableFunction& function,
                                                           std::span<const syntax::ast::Expression* const> arguments,
                                                           controlflow::typeref::TypeRefContext& table,
                                                           typeref::TypeRefMask& result) const {
    return AskFrameworks([&](const frameworks::ICfgAnalysisExtension& extension) {
        return extension.TryGetFunctionReturnType(function, arguments, table, result);
    });
}

bool ProjectTablesWithReferences::TryGetArrayItemType(typeref::TypeRefMask array, const syntax::ast::Expression* index,
                                                      controlflow::typeref::TypeRefContext& table,
                                                      typeref::TypeRefMask& result) const {
    return AskFrameworks([&](const frameworks::ICfgAnalysisExtension& extension) {
        return extension.TryGetArrayItemType(array, index, table, result);
    });
}

std::shared_ptr<ClassRefGraph> ProjectTablesWithReferences::SharedGraph() const {
    // A reference's files change without the project hearing of it: its
    // version is part of ours, and a graph made at another version is stale.
    const int32_t version = Version();
    ThreadGraph& mine = threadGraph;
    if (mine.ViewId == id_ && mine.Version == version && mine.Generation == generation_.load(std::memory_order_acquire))
        if (std::shared_ptr<ClassRefGraph> graph = mine.Graph.lock())
            return graph;
    std::shared_ptr<ClassRefGraph> graph;
    uint64_t generation;
    std::vector<std::shared_ptr<ClassRefGraph>> stale;
    {
        std::lock_guard lock(graphsLock_);
        generation = generation_.load(std::memory_order_relaxed);
        // Keyed by who does the work, not by the thread: a worker's deep walks
        // continue on threads of their own and keep the worker's graph, and a
        // thread that ended leaves its id to the next one while work it did
        // (an analysis waiting for its second pass) still walks its graph.
        VersionedGraph& slot = graphs_[syntax::LargeStackRunner::WorkIdentity()];
        // The graph refers to these tables without owning them: they own it.
        if (!slot.Graph || slot.Version != version) {
            slot = VersionedGraph{std::make_shared<ClassRefGraph>(std::shared_ptr<const tables::ITables>(
                                      std::shared_ptr<void>(), static_cast<const tables::ITables*>(this))),
                                  version};
            // Other threads' graphs of an older version are stale too: they
            // go now, not when those threads next ask.
            for (auto it = graphs_.begin(); it != graphs_.end();)
                if (it->second.Version != version) {
                    stale.push_back(std::move(it->second.Graph));
                    it = graphs_.erase(it);
                } else {
                    ++it;
                }
        }
        graph = slot.Graph;
    }
    mine = ThreadGraph{id_, generation, version, graph};
    // The stale graphs die here, outside the lock, unless a caller still holds one.
    return graph;
}

void ProjectTablesWithReferences::DropGraphs() const {
    DropGraphsPast(std::nullopt);
}

bool ProjectTablesWithReferences::DropGraphsPast(std::optional<std::size_t> nodes) const {
    decltype(graphs_) dropped;
    {
        // Counted and dropped in one step: workers that end their files at
        // once drop the grown graphs once, not the new ones as well.
        std::lock_guard lock(graphsLock_);
        if (nodes && HeldNodesNoLock() <= *nodes)
            return false;
        generation_.fetch_add(1, std::memory_order_acq_rel);
        dropped.swap(graphs_);
    }
    // The graphs die here, outside the lock, unless a thread still holds one.
    return true;
}

std::size_t ProjectTablesWithReferences::GraphCount() const {
    std::lock_guard lock(graphsLock_);
    return graphs_.size();
}

std::size_t ProjectTablesWithReferences::HeldNodesNoLock() const {
    std::size_t held = 0;
    for (const auto& [identity, slot] : graphs_)
        held += slot.Graph->NodeCount();
    return held;
}

} // namespace quorvale::php::nodes::project::containers

/*
 * Keeps one node per file in hashed shards and builds the rest of a project around that store:
 * symbol tables, frameworks, references, composer nodes and conventions. A node is stored or
 * removed under its shard's lock; the version change and the events follow once the lock is
 * released. Services are made on first request: built without `lazyLock_`, stored under it if
 * still absent, and undone when another thread was first. Dispose closes the composer nodes while
 * the store still accepts changes, then sets the disposed flag and empties the rest, after which
 * updates throw.
 */
#include "project/container/ProjectContainer.h"

#include "library/nodes/GeneratedSourcesFolder.h"
#include "library/nodes/KeywordNode.h"
#include "library/nodes/ManualNodes.h"
#include "library/nodes/PhpDocNodes.h"
#include "library/resources/PhpManual.h"
#include "nodes/ProjectExtension.h"
#include "project/editorconfig/ConventionProviderFactory.h"
#include "project/editorconfig/Workspace.h"
#include "project/nodes/FolderContentService.h"
#include "project/tables/ProjectAnalysis.h"
#include "project/tables/ProjectTables.h"
#include "support/ThreadPool.h"
#include "syntax/VariableName.h"
#include "text/Exceptions.h"
#include "text/UniqueFd.h"
#include "text/Utf.h"
#include "types/nodes/ForwardedFunctionNode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace quorvale::php::nodes::project::containers {

namespace {

using Clock = std::chrono::system_clock;
using PhpManual = library::resources::PhpManual;

// Counts in the system clock's own period, the unit `idleTimeTicks_` is kept in.
int64_t NowTicks() {
    return Clock::now().time_since_epoch().count();
}
// Converts to the same period as NowTicks so the two can be added. With a clock that counts
// nanoseconds, 3 seconds become 3,000,000,000.
int64_t TicksIn(std::chrono::seconds delay) {
    return std::chrono::duration_cast<Clock::duration>(delay).count();
}

// Read once by the container constructor: a container built before the factory is set keeps the
// default analysis. The release store pairs with the constructor's acquire load.
std::atomic<ProjectContainer::AnalysisFactory> analysisFactory{nullptr};

// Function-local statics are built on first use, so a resolver registered from a static
// initialiser elsewhere finds both the lock and the list ready.
std::mutex& ResolversLock() {
    static std::mutex lock;
    return lock;
}
std::vector<ProjectContainer::FrameworkProvidersResolver>& Resolvers() {
    static std::vector<ProjectContainer::FrameworkProvidersResolver> resolvers;
    return resolvers;
}

using FileDescriptor = text::UniqueFd;

/// A magic method of the manual as a method node of no particular class:
/// the manual keeps them as functions, the members lists need methods.
class MagicMethodNode final : public ForwardedFunctionNode, public virtual IMethodNode {
public:
    // The function must not be null, since its name is read here; MagicMethods skips null entries
    // before it wraps them. The name is held as a member because MemberName returns a reference.
    explicit MagicMethodNode(std::shared_ptr<const IFunctionNode> function)
        : ForwardedFunctionNode(std::move(function)), name_(Function()->Name()) {}

    NodeKind Kind() const override { return NodeKind::Method; }
    const INodeWithHelp* AsNodeWithHelp() const override { return Function()->AsNodeWithHelp(); }
    const IHasSummary* AsHasSummary() const override { return Function()->AsHasSummary(); }
    const INodePlatform* AsPlatform() const override { return Function()->AsPlatform(); }

    syntax::PhpMemberAttributes MemberAttributes() const override { return syntax::PhpMemberAttributes{}; }
    const syntax::Name& MemberName() const override { return name_; }
    // Null because no class declares the method, so callers that ask for the declaring type must
    // expect none.
    const tables::ITableType* MemberOf() const override { return nullptr; }

private:
    syntax::Name name_;
};

/// Deletes `file` when it is a regular file below `root` (canonical),
/// reached folder by folder without following any link: each folder is
/// opened relative to the one before with O_NOFOLLOW, and the file is
/// unlinked relative to its folder after checking it is no link.
bool DeleteBelowRoot(const std::filesystem::path& root, const std::filesystem::path& file) {
    // The comparison with the root is purely textual, so the file has to be spelled with the
    // root's canonical path. With root /tmp/gen, /tmp/gen/a/../b/x.php becomes b/x.php, while
    // /tmp/other/x.php becomes ../other/x.php and is refused below.
    std::filesystem::path normal = file.lexically_normal();
    if (!normal.is_absolute())
        return false;
    std::filesystem::path relative = normal.lexically_relative(root);
    // The root itself is not a file to delete, and an empty result means that no relative path
    // exists.
    if (relative.empty() || relative == ".")
        return false;
    std::vector<std::string> parts;
    for (const auto& part : relative) {
        std::string text = part.string();
        if (text.empty() || text == "." || text == "..")
            return false;
        parts.push_back(std::move(text));
    }
    auto dir = std::make_unique<FileDescriptor>(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir->Get() < 0)
        return false;
    // Walks all parts but the last. For b/c/x.php it opens b, then c inside b, and leaves x.php to
    // the check and the unlink.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // The next folder is opened through the current descriptor before that one is replaced, so
        // renaming a parent folder meanwhile does not redirect the walk.
        int next = ::openat(dir->Get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return false;
        dir = std::make_unique<FileDescriptor>(next);
    }
    struct stat st {};
    // Without AT_SYMLINK_NOFOLLOW a link to a regular file would pass this test as the file it
    // points to.
    if (::fstatat(dir->Get(), parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::unlinkat(dir->Get(), parts.back().c_str(), 0) == 0;
}

} // namespace

::php::kestrune::language::nodes::AwaitableCounter& IndexingCounter::Instance() {
    // One counter serves the whole process: while it is above zero, IsLoadPending holds for each
    // container that enables composer nodes, whichever project caused the count.
    static ::php::kestrune::language::nodes::AwaitableCounter counter;
    return counter;
}

// Tokens[i] is the subscription made on Providers[i]; the two vectors must keep the same length
// and order, because the unhooking loops pair them by index.
struct ProjectContainer::FrameworkState {
    std::vector<std::shared_ptr<fw::IProjectFrameworks>> Providers;
    std::vector<utils::EventSource<const fw::FrameworksChangedEventArgs&>::Token> Tokens;
};

// Holds the reference providers with their subscriptions, and separately the list computed from
// them. A change report drops just the computed part; the providers stay until disposal.
struct ProjectContainer::ReferenceState {
    // The referenced container is held weakly, so unhooking has to lock it first, and one that is
    // already gone needs no unhooking.
    struct Hook {
        std::weak_ptr<ProjectContainer> Reference;
        ContainerEvent::Token Token = 0;
    };
    struct Published {
        ReferenceList References;
        std::vector<Hook> Hooks;
    };

    std::vector<std::shared_ptr<IProjectReferences>> Providers;
    std::vector<utils::EventSource<const ReferencesChangedEventArgs&>::Token> Tokens;
    // The references of the providers, computed on demand and forgotten when
    // a provider reports a change; guarded by the container's `lazyLock_`.
    std::shared_ptr<Published> Current;
};

// The tables and the analysis receive this object before any derived class is constructed, so
// their constructors must not rely on virtual methods that a derived class supplies.
ProjectContainer::ProjectContainer()
    : idleTimeTicks_(NowTicks()), frameworkList_(std::make_shared<fw::FrameworkList>()) {
    // The container listens to its own event: this is how SetEnvironment moves the version on. The
    // token is kept so that Dispose can remove the handler.
    ownEnvironmentHandler_ =
        environmentChanged_.Add([this](const environments::EnvironmentChangedEventArgs&) { IncrementVersion(); });
    ownTables_ = std::make_unique<ProjectTables>(*this);
    const AnalysisFactory factory = analysisFactory.load(std::memory_order_acquire);
    analysis_ = factory ? factory(*this) : std::make_unique<ProjectAnalysis>(*this);
}

void ProjectContainer::SetAnalysisFactory(AnalysisFactory factory) noexcept {
    analysisFactory.store(factory, std::memory_order_release);
}

ProjectContainer::~ProjectContainer() {
    // A container dropped without `Dispose` still lets go of the providers
    // and references that hold its handlers.
    if (!disposed_.load(std::memory_order_acquire)) {
        // Set before the teardown so that the lazy getters refuse to create new providers or
        // composer nodes meanwhile. The handlers hold a bare `this`, so a provider that outlives
        // the container would otherwise call into a destroyed object.
        disposed_.store(true, std::memory_order_release);
        DisposeComposerNodes();
        DisposeReferenceProviders();
        DisposeFrameworkProviders();
    }
}

// --- Node store ------------------------------------------------------------

ProjectContainer::Shard& ProjectContainer::ShardOf(std::u16string_view path) const noexcept {
    // The hash treats "\" and "/" alike, so src\a.php and src/a.php land in the same shard, where
    // the map's equality then finds them equal. A hash that told them apart could give one file
    // two nodes.
    return shards_[FilePathComparer::Hash(path) % ShardCount];
}

std::shared_ptr<const IFileInfo> ProjectContainer::GetNode(std::u16string_view path) const {
    if (path.empty())
        return nullptr;
    Shard& shard = ShardOf(path);
    // Readers share the shard, so lookups block neither each other nor work on other shards. The
    // returned pointer keeps the node alive after a later replacement.
    std::shared_lock lock(shard.Lock);
    auto found = shard.Nodes.find(path);
    return found == shard.Nodes.end() ? nullptr : found->second;
}

void ProjectContainer::UpdateNode(std::shared_ptr<const IFileInfo> node, std::optional<std::u16string_view> text,
                                  ContainerUpdateFlags flags) {
    // The disposed test comes first: on a disposed container a missing node or text is reported as
    // disposal, not as an argument error.
    if (IsDisposed())
        throw ObjectDisposedException("ProjectContainer");
    if (!node)
        throw ArgumentNullException("IFileInfo");
    if (!text)
        throw ArgumentNullException("String");
    UpdateNodeIf(std::move(node), *text, flags, nullptr);
}

// Stores the node if `accept` agrees, and returns false with no version change and no event if it
// refuses. A null `accept` takes any node, which is how UpdateNode uses it.
bool ProjectContainer::UpdateNodeIf(std::shared_ptr<const IFileInfo> node, std::u16string_view text,
                                    ContainerUpdateFlags flags,
                                    const std::function<bool(const IFileInfo* current)>& accept) {
    if (IsDisposed())
        throw ObjectDisposedException("ProjectContainer");
    if (!node)
        throw ArgumentNullException("IFileInfo");
    text::SharedString path = node->FilePath();
    Shard& shard = ShardOf(path);
    std::shared_ptr<const IFileInfo> replaced;
    bool added = false;
    {
        std::unique_lock lock(shard.Lock);
        // Tested again under the lock: `Dispose` marks the container before
        // it empties the shards, so a node stored here is either dropped by
        // it or refused now, never kept (with its unit holding the container).
        if (IsDisposed())
            throw ObjectDisposedException("ProjectContainer");
        auto found = shard.Nodes.find(path.View());
        // `accept` sees the current node, or null for a new file, and decides under the exclusive
        // lock, so nothing can change between its answer and the store. It must not call back into
        // the store: a lookup in the same shard would block on this lock.
        if (accept && !accept(found == shard.Nodes.end() ? nullptr : found->second.get()))
            return false;
        if (found == shard.Nodes.end()) {
            shard.Nodes.emplace(path.ToU16String(), node);
            added = true;
        } else {
            // The map keeps the key under which the file was first stored, even when the new node
            // spells its path with other separators.
            replaced = std::exchange(found->second, node);
        }
    }
    // The replaced node (and maybe its tree) goes outside the lock.
    replaced.reset();
    // Added or Updated is worked out here and joined to the caller's flags. An unchanged file open
    // in the editor arrives with NoChange (4), gains Updated (2) and ChangedInEditor (8), and is
    // reported with 14.
    flags = flags | (added ? ContainerUpdateFlags::Added : ContainerUpdateFlags::Updated);
    if (IsOpenedInEditor(*node))
        flags = flags | ContainerUpdateFlags::ChangedInEditor;
    // A new file counts as a change whatever its flags say. A replacement marked NoChange or
    // ContainsErrors leaves the version alone: 14 contains the 4, so that update does not move it.
    if (added || !text::HasAnyFlag(flags, ContainerUpdateFlags::NoChange | ContainerUpdateFlags::ContainsErrors))
        IncrementVersion();
    // Raised with no shard lock held, so a handler may read or change the store. The version has
    // already moved, so a handler that compares versions sees the change.
    nodeUpdated_.Raise(NodeUpdatedEventArgs{node, path, text, flags});
    RaiseEvent(fileUpdated_, FileUpdatedEventArgs{node, text});
    CheckIfUpdateCompleted();
    return true;
}

// Reports one removal to both kinds of followers, store followers first and project followers
// second. Callers must have released the shard lock, because handlers may come back to the store.
void ProjectContainer::RaiseRemoved(const text::SharedString& path, const std::shared_ptr<const IFileInfo>& node) {
    nodeRemoved_.Raise(NodeRemovedEventArgs{path, node});
    RaiseEvent(fileRemoved_, FileRemovedEventArgs{path, node});
}

bool ProjectContainer::RemoveNode(std::u16string_view path) {
    return RemoveNodeIf(path, nullptr);
}

// With `expected` set, the node goes only if it is still that very object. If another thread has
// replaced it since the caller looked, the newer node stays and the result is false. Null accepts
// whichever node is stored.
bool ProjectContainer::RemoveNodeIf(std::u16string_view path, const IFileInfo* expected) {
    if (path.empty())
        return false;
    Shard& shard = ShardOf(path);
    std::shared_ptr<const IFileInfo> removed;
    text::SharedString key;
    {
        std::unique_lock lock(shard.Lock);
        auto found = shard.Nodes.find(path);
        if (found == shard.Nodes.end() || (expected && found->second.get() != expected))
            return false;
        // Copied before the erase, which destroys the stored key. The event carries this key and
        // not the argument, as the two may differ in their separators.
        key = text::SharedString::Make(found->first);
        removed = std::move(found->second);
        shard.Nodes.erase(found);
    }
    IncrementVersion();
    RaiseRemoved(key, removed);
    CheckIfUpdateCompleted();
    return true;
}

// Removes nodes shard by shard and raises the removal events for each node, but moves the version
// once for the whole folder, even when nothing matched.
void ProjectContainer::RemoveNodesWithinDirectory(std::u16string_view directory) {
    // The pointer is copied under the lock and used outside it, so the provider's work does not
    // run inside `lazyLock_`. If no provider has been made yet there is nothing cached to
    // invalidate, and none is created for it.
    if (auto conventions = [&] {
            std::lock_guard lock(lazyLock_);
            return conventions_;
        }())
        conventions->InvalidateDirectory(std::u16string(directory));
    // "/" is trimmed to an empty text, which then matches each key that begins with a separator.
    while (!directory.empty() && (directory.back() == u'/' || directory.back() == u'\\'))
        directory.remove_suffix(1);
    for (Shard& shard : shards_) {
        // The keys are gathered first because the handlers must run without the lock, and they
        // could change the map while it is being walked.
        std::vector<std::u16string> inside;
        {
            std::shared_lock lock(shard.Lock);
            for (const auto& [key, node] : shard.Nodes)
                if (FilePathComparer::IsInDirectory(key, directory))
                    inside.push_back(key);
        }
        for (const std::u16string& key : inside) {
            std::shared_ptr<const IFileInfo> removed;
            {
                std::unique_lock lock(shard.Lock);
                auto found = shard.Nodes.find(key);
                // Another thread may have removed the node since the scan; it then raised the
                // events itself, and raising them here would report the removal twice.
                if (found == shard.Nodes.end())
                    continue;
                removed = std::move(found->second);
                shard.Nodes.erase(found);
            }
            RaiseRemoved(text::SharedString::Make(key), removed);
        }
    }
    IncrementVersion();
    CheckIfUpdateCompleted();
}

// The shards are locked one after another, so the list is not a picture of a single moment: a file
// added to an already visited shard during the call is missing from it.
std::vector<std::shared_ptr<const IFileInfo>> ProjectContainer::Files() const {
    std::vector<std::shared_ptr<const IFileInfo>> files;
    for (const Shard& shard : shards_) {
        std::shared_lock lock(shard.Lock);
        files.reserve(files.size() + shard.Nodes.size());
        for (const auto& [key, node] : shard.Nodes)
            files.push_back(node);
    }
    return files;
}

// As in Files, the shards are counted one at a time, so the sum can mix states while other threads
// update the store.
std::size_t ProjectContainer::NodeCount() const {
    std::size_t count = 0;
    for (const Shard& shard : shards_) {
        std::shared_lock lock(shard.Lock);
        count += shard.Nodes.size();
    }
    return count;
}

void ProjectContainer::RaiseEvent(const FileUpdatedEvent& handler, const FileUpdatedEventArgs& args) {
    handler.Raise(*this, args);
}
void ProjectContainer::RaiseEvent(const FileRemovedEvent& handler, const FileRemovedEventArgs& args) {
    handler.Raise(*this, args);
}
void ProjectContainer::RaiseEvent(const EnvironmentChangedEvent& handler,
                                  const environments::EnvironmentChangedEventArgs& args) {
    handler.Raise(args);
}

// --- Tables ------------------------------------------------------------------

std::shared_ptr<const tbl::ITableType> ProjectContainer::GetClass(const syntax::QualifiedName& name) const {
    // This and the following table methods answer from `ownTables_`, which exists from
    // construction to destruction; Dispose empties it but keeps the object, so these calls have a
    // target even on a closed project.
    return ownTables_->GetClass(name);
}
std::shared_ptr<const tbl::ITableFunction> ProjectContainer::GetFunction(const syntax::QualifiedName& name) const {
    return ownTables_->GetFunction(name);
}
std::shared_ptr<const tbl::ITableConstant> ProjectContainer::GetConstant(const syntax::QualifiedName& name) const {
    return ownTables_->GetConstant(name);
}
// The Lend methods give a bare pointer that does not keep the entry alive; a caller that has to
// hold on to the result needs the matching Get method.
const tbl::ITableType* ProjectContainer::LendClass(const syntax::QualifiedName& name) const {
    return ownTables_->LendClass(name);
}
const tbl::ITableFunction* ProjectContainer::LendFunction(const syntax::QualifiedName& name) const {
    return ownTables_->LendFunction(name);
}
const tbl::ITableConstant* ProjectContainer::LendConstant(const syntax::QualifiedName& name) const {
    return ownTables_->LendConstant(name);
}
std::shared_ptr<const tbl::ITableVar> ProjectContainer::GetGlobalVar(const syntax::VariableName& name) const {
    return ownTables_->GetGlobalVar(name);
}
NodeList<IFunctionNode> ProjectContainer::Functions() const {
    return ownTables_->Functions();
}
NodeList<ITypeNode> ProjectContainer::Types() const {
    return ownTables_->Types();
}
NodeList<IConstantNode> ProjectContainer::Constants() const {
    return ownTables_->Constants();
}
NodeList<IVariableNode> ProjectContainer::GlobalVars() const {
    return ownTables_->GlobalVars();
}
tbl::TableTypeList ProjectContainer::GetSubTypes(const syntax::QualifiedName& name) const {
    return ownTables_->GetSubTypes(name);
}
tbl::TableTypeList ProjectContainer::GetTraitUsers(const syntax::QualifiedName& name) const {
    return ownTables_->GetTraitUsers(name);
}
void ProjectContainer::SetDynamicProperty(const tbl::DynamicPropertyKey& key, std::u16string_view sourceFile,
                                          std::u16string_view routineId,
                                          const controlflow::typeref::TypeRefContext& context,
                                          typeref::TypeRefMask mask) const {
    ownTables_->SetDynamicProperty(key, sourceFile, routineId, context, mask);
}
std::shared_ptr<const IFieldNode> ProjectContainer::GetDynamicProperty(const tbl::DynamicPropertyKey& key) const {
    return ownTables_->GetDynamicProperty(key);
}

std::shared_ptr<const IFieldNode> ProjectContainer::ReadDynamicProperty(const tbl::DynamicPropertyKey& key,
                                                                        std::span<const std::u16string_view> readers,
                                                                        uint64_t& revision) const {
    return ownTables_->ReadDynamicProperty(key, readers, revision);
}

void ProjectContainer::AddDynamicPropertyReaders(std::span<const tbl::DynamicPropertyRead> reads,
                                                 std::span<const std::u16string_view> readers) const {
    ownTables_->AddDynamicPropertyReaders(reads, readers);
}
NodeList<IFieldNode> ProjectContainer::EnumerateDynamicProperties(const syntax::QualifiedName& type) const {
    return ownTables_->EnumerateDynamicProperties(type);
}

std::shared_ptr<const tbl::ITables> ProjectContainer::Tables() const {
    // The view lives with the container: hand it out keeping the container alive.
    auto self = weak_from_this().lock();
    // The analysis view is preferred; without an analysis, or when it has no tables, the container
    // serves as its own view.
    const tbl::ITables* tables = analysis_ ? analysis_->Tables().get() : nullptr;
    if (!tables)
        tables = this;
    // The pointer shares ownership of the container while pointing at the view. It is null when no
    // shared_ptr owns the container, which includes calls made during construction and
    // destruction.
    return self ? std::shared_ptr<const tbl::ITables>(self, tables) : nullptr;
}

// --- Global nodes and summaries ------------------------------------------------

NodeList<IVariableNode> ProjectContainer::AutoGlobalVars() const {
    return library::ManualNodes::Superglobals();
}
NodeList<IKeywordNode> ProjectContainer::Keywords() const {
    return library::ManualNodes::GlobalKeywords();
}
NodeList<IKeywordNode> ProjectContainer::PHPDocKeywords() const {
    const auto& nodes = library::PhpDocNodes::PHPDocKeywords().Nodes();
    return NodeList<IKeywordNode>(nodes.begin(), nodes.end());
}
std::shared_ptr<const INode> ProjectContainer::GetSelfNode(const syntax::ast::TypeDecl* typeDecl) const {
    return std::make_shared<library::SelfNode>(typeDecl);
}
std::shared_ptr<const INode> ProjectContainer::GetParentNode(const syntax::ast::TypeDecl* typeDecl) const {
    return std::make_shared<library::ParentNode>(typeDecl);
}
std::shared_ptr<const INode> ProjectContainer::GetStaticNode(const syntax::ast::TypeDecl* typeDecl) const {
    return std::make_shared<library::StaticNode>(typeDecl);
}
// The wrappers are built once, on the first call from any project, and the same node objects are
// handed out afterwards, so their identity stays stable between calls.
NodeList<IMethodNode> ProjectContainer::MagicMethods() const {
    // The manual's nodes are process-wide, and so are their method forms.
    static const NodeList<IMethodNode> methods = [] {
        NodeList<IMethodNode> list;
        for (const auto& function : library::ManualNodes::MagicMethods())
            if (function)
                list.push_back(std::make_shared<MagicMethodNode>(function));
        return list;
    }();
    return methods;
}

text::SharedString ProjectContainer::GetGlobalVarSummary(const syntax::VariableName& name) const {
    std::u16string_view text = name.View();
    // Ordinary names skip the table. An auto-global without an entry in it falls through to the
    // lookup of declared variables below.
    if (syntax::VariableName::IsAutoGlobalVariableName(text)) {
        // Holds functions instead of texts, so a manual text is fetched just for the name that
        // matches. The comparison is case-sensitive: _GET is found, _get is not.
        static constexpr std::pair<std::u16string_view, text::SharedString (*)()> reserved[] = {
            {u"_COOKIE", &PhpManual::reserved_variables_cookie},
            {u"_ENV", &PhpManual::reserved_variables_env},
            {u"_FILES", &PhpManual::reserved_variables_files},
            {u"_GET", &PhpManual::reserved_variables_get},
            {u"GLOBALS", &PhpManual::reserved_variables_globals},
            {u"HTTP_RAW_POST_DATA", &PhpManual::reserved_variables_httprawpostdata},
            {u"_POST", &PhpManual::reserved_variables_post},
            {u"_REQUEST", &PhpManual::reserved_variables_request},
            {u"_SERVER", &PhpManual::reserved_variables_server},
            {u"_SESSION", &PhpManual::reserved_variables_session},
        };
        for (const auto& [varName, summary] : reserved)
            if (text == varName)
                return summary();
    }
    auto var = GetGlobalVar(name);
    const IVariableNode* node = var ? var->AsVariableNode() : nullptr;
    // `node` is a bare pointer obtained from `var`, which has to stay in scope until the summary
    // has been read.
    return node ? node->Summary() : text::SharedString();
}

text::SharedString ProjectContainer::GetThisVarSummary() const {
    return PhpManual::oop5_variable_this();
}

text::SharedString ProjectContainer::GetPseudoConstantSummary(int32_t kind) const {
    // The kinds are matched by number. 3 has no case, so it gives an empty text like any unknown
    // kind.
    switch (kind) {
    case 0:
        return PhpManual::magic_constant_line();
    case 1:
        return PhpManual::magic_constant_file();
    case 2:
        return PhpManual::magic_constant_class();
    case 4:
        return PhpManual::magic_constant_function();
    case 5:
        return PhpManual::magic_constant_method();
    case 6:
        return PhpManual::magic_constant_property();
    case 7:
        return PhpManual::magic_constant_namespace();
    case 8:
        return PhpManual::magic_constant_dir();
    default:
        return {};
    }
}

// --- Environment ---------------------------------------------------------------

std::shared_ptr<const environments::IPhpEnvironment> ProjectContainer::Environment() const {
    // The lock covers the copying of the pointer; the caller then reads the environment without
    // it, even if another one is set meanwhile.
    std::lock_guard lock(environmentLock_);
    return environment_;
}

void ProjectContainer::SetEnvironment(std::shared_ptr<const environments::IPhpEnvironment> environment) {
    {
        std::lock_guard lock(environmentLock_);
        // Compares the objects, not their contents: setting a different object with equal settings
        // still counts as a change and raises the event.
        if (environment_ == environment)
            return;
        environment_ = environment;
    }
    // Raised after the lock is released, because a handler that calls Environment would otherwise
    // wait for a lock its own thread holds.
    RaiseEvent(environmentChanged_, environments::EnvironmentChangedEventArgs{std::move(environment)});
}

const environments::PhpEnvironmentId* ProjectContainer::PhpEnvironmentId() const {
    // The environment object is immutable and kept by the container until it
    // is replaced; a caller that keeps the id across a replacement keeps the
    // environment itself.
    auto environment = Environment();
    return environment ? &environment->EnvironmentId() : nullptr;
}

// --- Frameworks ------------------------------------------------------------------

void ProjectContainer::RegisterFrameworkResolver(FrameworkProvidersResolver resolver) {
    if (!resolver)
        throw ArgumentNullException("resolver");
    // Reaches the containers that have not asked for their providers yet. One that has already
    // stored its providers keeps them and does not consult resolvers added later.
    std::lock_guard lock(ResolversLock());
    Resolvers().push_back(std::move(resolver));
}

void ProjectContainer::ClearFrameworkResolvers() {
    std::lock_guard lock(ResolversLock());
    Resolvers().clear();
}

std::vector<std::shared_ptr<fw::IProjectFrameworks>> ProjectContainer::FrameworkProviders() const {
    {
        // Fast path: once stored, the providers are the same until disposal, so later calls just
        // copy the vector.
        std::lock_guard lock(lazyLock_);
        if (frameworks_)
            return frameworks_->Providers;
    }
    if (IsDisposed())
        return {};
    // Works on a copy so that resolvers run without the global lock; a resolver may then register
    // another one, or lead to a second container asking for its providers.
    std::vector<FrameworkProvidersResolver> resolvers;
    {
        std::lock_guard lock(ResolversLock());
        resolvers = Resolvers();
    }
    auto state = std::make_shared<FrameworkState>();
    for (const auto& resolve : resolvers)
        if (auto provider = resolve(*this))
            state->Providers.push_back(std::move(provider));
    // A change report merely clears the flag. Nothing is collected on the reporting thread; the
    // next request for frameworks does it.
    for (const auto& provider : state->Providers)
        state->Tokens.push_back(provider->FrameworksChanged().Add([this](const fw::FrameworksChangedEventArgs&) {
            frameworksResolved_.store(false, std::memory_order_release);
        }));
    std::shared_ptr<FrameworkState> winner;
    {
        std::lock_guard lock(lazyLock_);
        // The disposed flag is tested again under the lock. Dispose sets it before it takes the
        // same lock to remove the providers, so a state is either stored in time to be removed
        // there or not stored at all.
        if (!frameworks_ && !IsDisposed())
            frameworks_ = state;
        winner = frameworks_;
    }
    if (winner != state) {
        // Lost the race (or disposed meanwhile): unhook and drop our providers.
        for (std::size_t i = 0; i < state->Providers.size(); ++i)
            state->Providers[i]->FrameworksChanged().Remove(state->Tokens[i]);
    }
    // Null means that the container was disposed while the providers were being made, and the
    // caller gets an empty list.
    return winner ? winner->Providers : std::vector<std::shared_ptr<fw::IProjectFrameworks>>();
}

void ProjectContainer::UpdateFrameworks() const {
    if (frameworksResolved_.load(std::memory_order_acquire))
        return;
    // Made outside the list's lock: resolvers may read the project.
    auto providers = FrameworkProviders();
    std::lock_guard lock(frameworksListLock_);
    // Tested a second time because another thread may have finished collecting while this one
    // waited. The disposed test keeps the list that Dispose has emptied from being filled again.
    if (frameworksResolved_.load(std::memory_order_acquire) || IsDisposed())
        return;
    // Set before collecting, so a change reported meanwhile collects again.
    frameworksResolved_.store(true, std::memory_order_release);
    fw::FrameworkList collected;
    for (const auto& provider : providers) {
        auto list = provider->Frameworks();
        if (!list)
            continue;
        // Two providers may report the same framework; Equals decides, and the first one reported
        // is kept.
        for (const auto& framework : *list)
            if (framework && std::none_of(collected.begin(), collected.end(),
                                          [&](const auto& f) { return f->Equals(framework.get()); }))
                collected.push_back(framework);
    }
    auto contains = [](const fw::FrameworkList& list, const std::shared_ptr<const fw::IPhpFramework>& framework) {
        return std::any_of(list.begin(), list.end(), [&](const auto& f) { return f->Equals(framework.get()); });
    };
    // Frameworks already known keep their order and their objects, and new ones follow. From an
    // old list A, B and a collected list C, B comes B, C: A is gone, B keeps its place ahead of C.
    auto next = std::make_shared<fw::FrameworkList>();
    for (const auto& kept : *frameworkList_)
        if (contains(collected, kept))
            next->push_back(kept);
    for (const auto& added : collected)
        if (!contains(*next, added))
            next->push_back(added);
    // The list is replaced and not edited, because FrameworksView hands out the pointer: a holder
    // goes on reading its old list undisturbed.
    frameworkList_ = std::move(next);
}

fw::FrameworkList ProjectContainer::GetFrameworks() const {
    UpdateFrameworks();
    std::lock_guard lock(frameworksListLock_);
    return *frameworkList_;
}

// Shares the current list where GetFrameworks copies it. Both bring it up to date first.
std::shared_ptr<const fw::FrameworkList> ProjectContainer::FrameworksView::Frameworks() const {
    owner_.UpdateFrameworks();
    std::lock_guard lock(owner_.frameworksListLock_);
    return owner_.frameworkList_;
}

void ProjectContainer::DisposeFrameworkProviders() {
    std::shared_ptr<FrameworkState> state;
    {
        std::lock_guard lock(lazyLock_);
        // Taken out under the lock and unhooked after it, so the providers' event code does not
        // run inside `lazyLock_`. A second call finds nothing and returns.
        state = std::move(frameworks_);
    }
    if (!state)
        return;
    for (std::size_t i = 0; i < state->Providers.size(); ++i)
        state->Providers[i]->FrameworksChanged().Remove(state->Tokens[i]);
}

// --- References ------------------------------------------------------------------

std::vector<std::shared_ptr<IProjectReferences>> ProjectContainer::ReferenceProviders() const {
    {
        // Follows the same course as FrameworkProviders: look, build without the lock, store if
        // still absent, and unhook the own subscriptions if another thread was first or the
        // container was disposed.
        std::lock_guard lock(lazyLock_);
        if (references_)
            return references_->Providers;
    }
    if (IsDisposed())
        return {};
    auto state = std::make_shared<ReferenceState>();
    for (auto& provider : ResolveReferences())
        if (provider)
            state->Providers.push_back(std::move(provider));
    for (const auto& provider : state->Providers)
        state->Tokens.push_back(
            provider->ReferencesChanged().Add([this](const ReferencesChangedEventArgs&) { OnReferencesChanged(); }));
    std::shared_ptr<ReferenceState> winner;
    {
        std::lock_guard lock(lazyLock_);
        if (!references_ && !IsDisposed())
            references_ = state;
        winner = references_;
    }
    if (winner != state)
        for (std::size_t i = 0; i < state->Providers.size(); ++i)
            state->Providers[i]->ReferencesChanged().Remove(state->Tokens[i]);
    return winner ? winner->Providers : std::vector<std::shared_ptr<IProjectReferences>>();
}

// Computes the reference list if none is stored and hooks the referenced containers, so that this
// project checks for completion again when one of them completes an update.
void ProjectContainer::EnsureReferences() const {
    if (IsDisposed())
        return;
    {
        std::lock_guard lock(lazyLock_);
        if (references_ && references_->Current)
            return;
    }
    auto providers = ReferenceProviders();
    auto published = std::make_shared<ReferenceState::Published>();
    published->References.reserve(providers.size() + 1);
    for (const auto& provider : providers)
        for (auto& reference : provider->References())
            if (reference)
                published->References.push_back(std::move(reference));
    // A framework provider that is itself a reference joins the list after the references of the
    // regular providers.
    for (const auto& provider : FrameworkProviders())
        if (auto reference = std::dynamic_pointer_cast<const IReference>(provider))
            published->References.push_back(std::move(reference));
    auto* self = const_cast<ProjectContainer*>(this);
    for (const auto& reference : published->References) {
        const auto* container = dynamic_cast<const ProjectContainer*>(reference.get());
        if (!container)
            continue;
        // Without an owning shared_ptr there is nothing to hold weakly for the later unhooking, so
        // such a container stays in the list but gets no hook.
        auto owner = std::const_pointer_cast<ProjectContainer>(container->weak_from_this().lock());
        if (!owner)
            continue;
        // The handler holds a bare `self`. It stays valid because the hooks are removed when the
        // list is forgotten and when the providers are disposed, the destructor included.
        auto token = owner->UpdateCompleted().Add([self](ProjectContainer&) { self->CheckIfUpdateCompleted(); });
        published->Hooks.push_back({owner, token});
    }
    bool won = false;
    {
        std::lock_guard lock(lazyLock_);
        // ReferenceProviders has normally created `references_` by now; it is missing if disposal
        // came between. A list stored by another thread wins over this one.
        if (references_ && !references_->Current && !IsDisposed()) {
            references_->Current = published;
            won = true;
        }
    }
    // The list was not stored, so no later cleanup would know of its hooks; they have to be
    // removed here.
    if (!won)
        for (const auto& hook : published->Hooks)
            if (auto reference = hook.Reference.lock())
                reference->UpdateCompleted().Remove(hook.Token);
}

ReferenceList ProjectContainer::References() const {
    EnsureReferences();
    std::lock_guard lock(lazyLock_);
    // Looks again under the lock, since a change report may have dropped the list right after it
    // was ensured; the result is then empty.
    return references_ && references_->Current ? references_->Current->References : ReferenceList();
}

void ProjectContainer::OnReferencesChanged() const {
    std::shared_ptr<ReferenceState::Published> forgotten;
    {
        std::lock_guard lock(lazyLock_);
        // Moving the pointer out both forgets the list and gives this thread sole charge of
        // unhooking it, so two reports at once cannot unhook or announce the same list twice.
        if (references_)
            forgotten = std::move(references_->Current);
    }
    // No list was stored, so no one could have read one from here that is now outdated, and no
    // event is raised.
    if (!forgotten)
        return;
    for (const auto& hook : forgotten->Hooks)
        if (auto reference = hook.Reference.lock())
            reference->UpdateCompleted().Remove(hook.Token);
    // Followers are told after the old list is gone, so a handler that asks for the references
    // gets them computed anew.
    referencesChanged_.Raise(*const_cast<ProjectContainer*>(this));
}

void ProjectContainer::DisposeReferenceProviders() {
    std::shared_ptr<ReferenceState> state;
    {
        std::lock_guard lock(lazyLock_);
        state = std::move(references_);
    }
    if (!state)
        return;
    // The providers are unhooked before the referenced containers, so no further change report
    // from them arrives while the hooks of the last list are being removed.
    for (std::size_t i = 0; i < state->Providers.size(); ++i)
        state->Providers[i]->ReferencesChanged().Remove(state->Tokens[i]);
    if (state->Current)
        for (const auto& hook : state->Current->Hooks)
            if (auto reference = hook.Reference.lock())
                reference->UpdateCompleted().Remove(hook.Token);
}

// --- Services ----------------------------------------------------------------------

std::shared_ptr<IProjectFolderContentService> ProjectContainer::ContentService() const {
    {
        std::lock_guard lock(lazyLock_);
        if (contentService_)
            return contentService_;
    }
    // A phar project has no folder of its own on disk to serve, and a project without a folder has
    // none either. Both get null, which callers must expect.
    if (IsDisposed() || IsPharProject())
        return nullptr;
    text::SharedString dir = ProjectDir();
    if (dir.IsEmpty())
        return nullptr;
    auto created = std::make_shared<FolderContentService>(dir.ToU16String(), EnableFileWatcher());
    std::shared_ptr<IProjectFolderContentService> winner;
    {
        std::lock_guard lock(lazyLock_);
        if (!contentService_ && !IsDisposed())
            contentService_ = created;
        winner = contentService_;
    }
    // The service may already be watching the folder, so the one that was not stored has to be
    // disposed explicitly.
    if (winner != created)
        created->Dispose();
    return winner;
}

std::shared_ptr<ComposerNodesCollection> ProjectContainer::ComposerNodes() const {
    {
        std::lock_guard lock(lazyLock_);
        if (composerNodes_)
            return composerNodes_;
    }
    // Also tests the start of disposal: Dispose closes the composer nodes before it sets the
    // disposed flag, and a collection made in between would be left open.
    if (IsDisposed() || disposeStarted_.load(std::memory_order_acquire) || !EnableComposerNodes())
        return nullptr;
    ComposerNodesCollection::InstallTablesFallback();
    auto created = std::make_shared<ComposerNodesCollection>(this);
    std::shared_ptr<ComposerNodesCollection> winner;
    {
        std::lock_guard lock(lazyLock_);
        if (!composerNodes_ && !disposeStarted_.load(std::memory_order_acquire))
            composerNodes_ = created;
        winner = composerNodes_;
    }
    // Initialised after it is stored and outside the lock, so code that comes back here from
    // Initialize gets this same collection. Another thread may therefore receive it while
    // Initialize is still running.
    if (winner == created)
        created->Initialize();
    else
        created->Dispose();
    return winner;
}

bool ProjectContainer::HasComposerPackages() const {
    std::shared_ptr<ComposerNodesCollection> composer;
    {
        // Reads the member directly and not through ComposerNodes, so asking the question does not
        // start the loading of composer files.
        std::lock_guard lock(lazyLock_);
        composer = composerNodes_;
    }
    return composer && !composer->Nodes()->empty();
}

// Called by Dispose and by the destructor. The pointer is moved out under the lock, so the
// collection is disposed by one caller, and outside the lock, since its teardown may call back
// into the container.
void ProjectContainer::DisposeComposerNodes() {
    std::shared_ptr<ComposerNodesCollection> composer;
    {
        std::lock_guard lock(lazyLock_);
        composer = std::move(composerNodes_);
    }
    if (composer)
        composer->Dispose();
}

std::shared_ptr<editorconfig::IConventionProvider> ProjectContainer::ConventionProvider() const {
    {
        std::lock_guard lock(lazyLock_);
        if (conventions_)
            return conventions_;
    }
    if (IsDisposed())
        return nullptr;
    text::SharedString dir = ProjectDir();
    std::error_code error;
    // Tested on each call until a provider exists: a project whose folder appears later gets its
    // provider then.
    if (dir.IsEmpty() || !std::filesystem::is_directory(std::filesystem::path(text::Utf16ToUtf8(dir.View())), error))
        return nullptr;
    editorconfig::ConventionProviderFactory factory;
    auto created = std::make_shared<editorconfig::Workspace>(dir.ToU16String(), factory.GetFileReaderCreator());
    factory.TryHookWatcher(created.get());
    std::shared_ptr<editorconfig::IConventionProvider> winner;
    {
        std::lock_guard lock(lazyLock_);
        if (!conventions_ && !IsDisposed())
            conventions_ = created;
        winner = conventions_;
    }
    // The loser's watcher must not live on.
    if (winner != created)
        created->Dispose();
    return winner;
}

// The future tells when the work has ended, not whether it succeeded: an exception is logged if
// possible and the future still completes normally.
std::shared_future<void> ProjectContainer::RunAsync(BackgroundWork work, std::stop_token cancellation) {
    // Shared because std::promise can only be moved, while the queued lambda has to share it with
    // nothing but stay copyable.
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> result = done->get_future().share();
    // Cancellation is tested here before queueing; afterwards the work itself has to watch the
    // token it is given.
    if (!work || cancellation.stop_requested()) {
        done->set_value();
        return result;
    }
    // Held weakly so that queued work does not prolong the life of the project; it is locked just
    // to find a logger. The work must itself keep alive whatever it uses.
    std::weak_ptr<ProjectContainer> weak = weak_from_this();
    languageserver::jsonrpc::ThreadPool::Shared().Queue(
        [work = std::move(work), cancellation = std::move(cancellation), done, weak]() mutable {
            try {
                work(cancellation);
            } catch (const std::exception& error) {
                if (auto self = weak.lock())
                    if (auto logger = self->Logger())
                        logger->Log(true, text::Utf8ToUtf16(error.what()));
            } catch (...) {
            }
            // Reached after success and after either catch, so a waiter is released whichever way
            // the work ends.
            done->set_value();
        });
    return result;
}

// Completes when the process-wide counter reaches zero, with the task's result, or with false if
// reading the result throws. A project without composer nodes gets false at once and does not wait
// for others.
std::shared_future<bool> ProjectContainer::ComposerNodesIndexingTask() const {
    auto done = std::make_shared<std::promise<bool>>();
    std::shared_future<bool> result = done->get_future().share();
    if (!EnableComposerNodes()) {
        done->set_value(false);
        return result;
    }
    auto task = IndexingCounter::Instance().AwaitZero();
    task.OnCompleted([task, done] {
        bool value = false;
        try {
            value = task.Result();
        } catch (...) {
        }
        done->set_value(value);
    });
    return result;
}

// --- Overridable behaviour ----------------------------------------------------------

std::shared_ptr<const IPharProject> ProjectContainer::GetPharFile(std::u16string_view) const {
    // The base knows no archives; a project that can open them overrides this.
    return nullptr;
}

syntax::LanguageFeatures ProjectContainer::LanguageFeatures() const {
    return static_cast<syntax::LanguageFeatures>(0x1fff1);
}

bool ProjectContainer::IsLoadPending() const {
    return EnableComposerNodes() && IndexingCounter::Instance().Count() > 0;
}

int32_t ProjectContainer::WarningFlags() const {
    // Worked out on each call, because the pending state can change between two calls without a
    // change of version.
    return IsLoadPending() ? 10 : 43;
}

void ProjectContainer::EnqueueNode(const std::shared_ptr<const IFileInfo>&) {
    // The base queues nothing and just moves the idle moment to 3 seconds from now. Nodes queued
    // at second 10 and second 12 make the user idle from second 15.
    idleTimeTicks_.store(NowTicks() + TicksIn(std::chrono::seconds(3)), std::memory_order_relaxed);
}

void ProjectContainer::EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>&) {
    idleTimeTicks_.store(NowTicks() + TicksIn(std::chrono::seconds(3)), std::memory_order_relaxed);
}

bool ProjectContainer::IsUserIdle() const {
    // The constructor stores its own time, so a fresh container counts as idle until something is
    // queued. Relaxed access is enough, as no other data depends on this value.
    return NowTicks() >= idleTimeTicks_.load(std::memory_order_relaxed);
}

bool ProjectContainer::IsOpenedInEditor(const IFileInfo&) const {
    // UpdateNodeIf adds ChangedInEditor when this is true, so the base does not add that flag; a
    // project that tracks open files overrides it.
    return false;
}

// --- Disposal -------------------------------------------------------------------------

void ProjectContainer::Dispose() {
    // The exchange lets one caller through. A second one returns at once, possibly before the
    // first has finished.
    if (disposeStarted_.exchange(true, std::memory_order_acq_rel))
        return;
    // Raised first, while nodes, tables and services are still in place, so a handler can read the
    // project one last time.
    closed_.RaiseIgnoringErrors(*this);

    // Comes before the disposed flag is set: from then on an update of the store throws, and the
    // composer nodes may still touch it while they close.
    DisposeComposerNodes();
    std::shared_ptr<IProjectFolderContentService> content;
    {
        std::lock_guard lock(lazyLock_);
        // Copied and not moved, so that ContentService goes on returning this object during the
        // teardown and does not create another; the member is reset further down.
        content = contentService_;
    }
    if (auto* service = dynamic_cast<FolderContentService*>(content.get()))
        service->Dispose();

    disposed_.store(true, std::memory_order_release);
    environmentChanged_.Remove(ownEnvironmentHandler_);

    DisposeReferenceProviders();
    DisposeFrameworkProviders();

    // The nodes are swapped out under the lock and destroyed after it, at the end of each round,
    // so a large tree is not freed while readers wait.
    for (Shard& shard : shards_) {
        decltype(shard.Nodes) dropped;
        {
            std::unique_lock lock(shard.Lock);
            dropped.swap(shard.Nodes);
        }
    }
    // Results cached against an older version no longer match, so they are not taken as current
    // for the emptied project.
    IncrementVersion();

    {
        std::lock_guard lock(frameworksListLock_);
        // A new list, not a cleared one, since a holder of the old pointer may still be reading
        // it.
        frameworkList_ = std::make_shared<fw::FrameworkList>();
    }

    // Follows the emptying of the shards, so the tables let go of their content when the store can
    // no longer gain nodes.
    ownTables_->Dispose();
    if (analysis_)
        analysis_->Dispose();

    std::shared_ptr<editorconfig::IConventionProvider> conventions;
    {
        std::lock_guard lock(lazyLock_);
        conventions = std::move(conventions_);
        contentService_.reset();
    }
    if (auto* workspace = dynamic_cast<editorconfig::Workspace*>(conventions.get()))
        workspace->Dispose();

    // Comes last, when the nodes and tables that may refer to the generated sources have been
    // dropped.
    DeleteGeneratedFiles();
}

// --- Generated files ----------------------------------------------------------------------

void ProjectContainer::RecordGeneratedFile(std::u16string_view path, bool keep) {
    if (path.empty())
        return;
    std::lock_guard lock(generatedLock_);
    // Recording a path again overwrites its flag: a file recorded for deletion and later with
    // `keep` set survives. Paths that differ in "\" and "/" share one record.
    generated_.insert_or_assign(std::u16string(path), keep);
}

void ProjectContainer::SetGeneratedSourcesRoot(std::filesystem::path root) {
    library::GeneratedSourcesFolder::SetRoot(std::move(root));
}

std::filesystem::path ProjectContainer::GeneratedSourcesRoot() {
    return library::GeneratedSourcesFolder::Root();
}

void ProjectContainer::DeleteGeneratedFiles() {
    std::unordered_map<std::u16string, bool, FilePathComparer::HashFn, FilePathComparer::EqualFn> recorded;
    {
        std::lock_guard lock(generatedLock_);
        // Takes the records out, so the disk work runs without the lock and a repeated call has
        // nothing left to delete.
        recorded.swap(generated_);
    }
    std::filesystem::path root = GeneratedSourcesRoot();
    std::error_code error;
    if (root.empty() || recorded.empty())
        return;
    // DeleteBelowRoot compares paths as text and needs the root with its links resolved. A root
    // that does not exist gives an error here, and nothing is deleted.
    std::filesystem::path canonicalRoot = std::filesystem::canonical(root, error);
    if (error)
        return;
    // The result is ignored on purpose of the loop: a file that is already gone or is refused does
    // not stop the others from being deleted.
    for (const auto& [path, keep] : recorded)
        if (!keep)
            DeleteBelowRoot(canonicalRoot, std::filesystem::path(text::Utf16ToUtf8(path)));
}

} // namespace quorvale::php::nodes::project::containers

// A project's view of composer: the composer.json files met on the way from
// a root folder down to a file (one entry per folder, with its vendor folder
// and PSR rules), one node per watched vendor/composer/installed.json, and
// the answers other parts ask of them: vendor files, composer's temporary
// folders, a file's PSR rule, which packages to index. File events of the
// project keep it current; it announces installed.json changes and changes
// of files inside installed packages.
//
// Paths: the composer.json keys are absolute, normalised, "/"-separated
// folder paths without a trailing separator, the form `TryGetPsrRule` cuts a
// file path into; keys and installed.json paths compare as the file system
// does (`FilePathComparer`), while containment tests of a path in a folder
// compare segment by segment ignoring case.
//
// Threads: any thread may ask and handle events. The composer.json map and
// the node list are immutable snapshots replaced as a whole (readers take a
// snapshot under a brief mutex); the node list changes under the collection's
// lock, and events are raised after it is released, on the changing thread.
// The collection is always held by a `std::shared_ptr` (its file-event
// handler holds it weakly). It keeps a pointer to its project: the project
// disposes it before going, and a disposed collection no longer touches the
// project.
#pragma once

#include "project/composer/ComposerJsonModel.h"
#include "project/composer/ComposerJsonNode.h"
#include "project/composer/ComposerNode.h"
#include "project/composer/ComposerNodeChangeEventArgs.h"
#include "project/composer/IComposerNodesCollection.h"
#include "project/composer/VendorFileChangeEventArgs.h"
#include "project/container/FilePathComparer.h"
#include "text/EventSource.h"
#include "text/SharedSlot.h"
#include "text/SharedString.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::nodes::project {

class IProject;
class IProjectFolder;
class IProjectFolderContentService;
struct FolderContentChangedEventArgs;

namespace containers {
class ProjectContainer;
}

class ComposerNodesCollection final : public IComposerNodesCollection,
                                      public std::enable_shared_from_this<ComposerNodesCollection> {
public:
    using ComposerNodeChangedEvent = utils::EventSource<ComposerNodesCollection&, const ComposerNodeChangeEventArgs&>;
    using VendorFileChangedEvent = utils::EventSource<ComposerNodesCollection&, const VendorFileChangeEventArgs&>;
    using ComposerJsonMap = std::unordered_map<std::u16string, std::shared_ptr<const ComposerJsonNode>,
                                               FilePathComparer::HashFn, FilePathComparer::EqualFn>;
    using Clock = std::chrono::system_clock;

    /// Composer files are the workspace's: a larger file counts as a failed read.
    static constexpr std::uintmax_t kMaxFileSize = std::uintmax_t(64) << 20;

    /// A null project fails with an argument-null error naming "project".
    explicit ComposerNodesCollection(const containers::ProjectContainer* project);
    ~ComposerNodesCollection() override;
    ComposerNodesCollection(const ComposerNodesCollection&) = delete;
    ComposerNodesCollection& operator=(const ComposerNodesCollection&) = delete;

    /// Once after construction: follows the project's file events (the
    /// workspace's own, else its folder watcher's) and loads the root's
    /// vendor/composer/installed.json.
    void Initialize();
    /// Drops every handler, stops following file events, disposes and drops
    /// every node and forgets every composer.json. Later calls do nothing.
    void Dispose();
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }

    const containers::ProjectContainer& Project() const noexcept { return *project_; }

    // --- Events -------------------------------------------------------------------

    /// Raised after an installed.json node was added, replaced, removed or
    /// refreshed, on the thread that made the change. Add with `.Add(handler)`
    /// (a token) and take off with `.Remove(token)`; both never block.
    ComposerNodeChangedEvent& OnComposerNodeChanged() const noexcept { return nodeChanged_; }
    /// Raised when a file inside an installed package changed.
    VendorFileChangedEvent& OnVendorFileChanged() const noexcept { return vendorFileChanged_; }

    // --- State --------------------------------------------------------------------

    /// One node per watched installed.json, in the order they appeared: an
    /// immutable snapshot (never null).
    std::shared_ptr<const ComposerNodeList> Nodes() const { return nodes_.Load(); }
    /// The composer.json entries by folder: an immutable snapshot (never null).
    std::shared_ptr<const ComposerJsonMap> ComposerJsons() const { return composerJsons_.Load(); }
    /// When a vendor file event was last handled or `ForceRefresh` ran.
    Clock::time_point LastChangeUtc() const noexcept {
        return Clock::time_point(Clock::duration(lastChange_.load(std::memory_order_acquire)));
    }

    // --- composer.json entries -------------------------------------------------

    /// The entry of `folder`; unless `force`, a known entry answers without
    /// reading. A folder without a readable composer.json loses its entry
    /// and is never remembered. False, with an empty node, for an empty folder.
    bool GetOrUpdateComposerJson(std::u16string_view folder, bool force, ComposerJsonNode& node);
    /// The first composer.json on the way from `root` down towards the path
    /// `relativePath` (the last segment, the file's name, excluded): the one
    /// nearest the root wins.
    bool GetOrUpdateComposerJson(std::u16string_view root, std::u16string_view relativePath, ComposerJsonNode& node);

    // --- Questions -------------------------------------------------------------

    bool IsVendorFile(std::u16string_view path, text::SharedString& installedJsonPath,
                      text::SharedString& vendorDir) override;
    /// The one-root form: the composer.json entries are first completed on
    /// the way from `root` towards the path.
    bool IsVendorFile(std::u16string_view root, std::u16string_view path, text::SharedString& installedJsonPath,
                      text::SharedString& vendorDir);
    /// A path through vendor/composer/<8 lower-case hexadecimal digits>:
    /// composer's temporary folders.
    static bool IsComposerCachePath(std::u16string_view path);
    /// Note the sense: true means the package is to be indexed as a
    /// reference (it lies inside the vendor folder, or outside every root
    /// folder of the project); false leaves a package installed inside the
    /// workspace to the workspace's own indexing.
    static bool IsInstallPathIgnored(const IProjectFolder& project, std::u16string_view vendorDir,
                                     std::u16string_view installPath);
    /// True only for phpstan/php-8-stubs.
    static bool IsPackageIgnored(std::u16string_view vendorName, std::u16string_view projectName) noexcept;
    /// The first rule, in order, of the nearest known composer.json above the
    /// file (no file is read) whose folder holds the file; the search does
    /// not go on outwards. `composerDir` is that composer.json's folder;
    /// both outs are cleared on false.
    bool TryGetPsrRule(std::u16string_view filePath, text::SharedString& composerDir, PsrRule& rule) const override;

    // --- File events --------------------------------------------------------------

    /// True when the path belongs to an installed package and was handled:
    /// installed.json (re)read, or `OnVendorFileChanged` raised (for a file
    /// event). With `fileEvent`, a composer.json is re-read first.
    bool TryHandle(std::u16string_view pathOrUri, bool fileEvent) override;
    /// The file-event handler: `TryHandle(path, true)`.
    void FileEvent(const FolderContentChangedEventArgs& e);
    /// Turns the online package-cache switch off, clears the package-stub
    /// cache, and raises (node, node) for every node.
    void ForceRefresh() override;

    /// Lets the tables with references answer a class that nothing else
    /// declares from the built-in "composer" book, for projects that have
    /// composer packages. Once per process; later calls do nothing.
    static void InstallTablesFallback();

    /// Reads one composer.json or installed.json (either layout): up to three
    /// attempts 10 ms apart, each failure logged to the project as
    /// "Parsing '<path>' errored: <message>". A missing file answers false
    /// silently; so does the JSON literal null.
    bool TryParseJson(std::u16string_view path, std::shared_ptr<const ComposerJsonModel>& model) const;
    /// The same, logging to `project` (none: not logged).
    static bool TryParseJson(const IProject* project, std::u16string_view path,
                             std::shared_ptr<const ComposerJsonModel>& model);

private:
    void HandleInstalledJsonChanged(const text::SharedString& installedJsonPath, const text::SharedString& vendorDir);
    static bool TryGetNode(const ComposerNodeList& nodes, std::u16string_view installedJsonPath,
                           std::shared_ptr<ComposerNode>& node);
    bool TryCreateNode(const text::SharedString& installedJsonPath, const text::SharedString& vendorDir,
                       std::shared_ptr<ComposerNode>& node) const;
    /// Replaces `oldNode` by `newNode` (or removes it for null) in `nodes`;
    /// false when it is not there.
    static bool UpdateNodeNoLock(ComposerNodeList& nodes, const std::shared_ptr<ComposerNode>& oldNode,
                                 const std::shared_ptr<ComposerNode>& newNode);
    void FireNodeChanged(const std::shared_ptr<ComposerNode>& oldNode, const std::shared_ptr<ComposerNode>& newNode);
    /// The entry of a folder, read unless known (or when forced).
    std::shared_ptr<const ComposerJsonNode> FindOrLoad(std::u16string_view folder, bool force);
    /// The first entry from `root` down towards `relativePath`.
    std::shared_ptr<const ComposerJsonNode> FindOrLoadOnTheWay(std::u16string_view root,
                                                               std::u16string_view relativePath);
    bool IsVendorFileInRoot(std::u16string_view root, std::u16string_view trimmedPath,
                            text::SharedString& installedJsonPath, text::SharedString& vendorDir);
    void LogError(std::u16string_view message) const;
    void Touch() noexcept;

    const containers::ProjectContainer* project_;
    mutable ComposerNodeChangedEvent nodeChanged_;
    mutable VendorFileChangedEvent vendorFileChanged_;

    // Replaced as a whole (`Update`, so concurrent writers never lose a change).
    text::SharedSlot<ComposerJsonMap> composerJsons_;
    // The collection's lock: held while the node list changes.
    std::mutex nodesLock_;
    text::SharedSlot<ComposerNodeList> nodes_;
    std::atomic<Clock::rep> lastChange_{0};

    std::atomic<bool> initialized_{false};
    std::atomic<bool> disposed_{false};
    // The file events followed (set by `Initialize`, taken by `Dispose`).
    std::mutex subscriptionLock_;
    std::shared_ptr<IProjectFolderContentService> contentService_;
    uint64_t fileEventToken_ = 0;
};

} // namespace quorvale::php::nodes::project

// A project of the server: the node store of every PHP file it knows, with
// what the server adds around it — the workspace folders and the walk of
// their files, file filters and excludes, the read → parse → analyse queues,
// the diagnostics bucket, the phar archives found in the folders, its
// references (the PHP manual, the archives, the additional projects, the
// composer packages), the load status reported to the editor and the code
// conventions of a file.
//
// Threads: folder operations and `DoEvents` run on the server's loop or
// periodic step; the queues call `UpdateNode`, `RemoveNode`, `AnalyseNode`
// and `ScheduleLoadStatusUpdate` from pool threads; `SetExclude` runs on the
// pool. The folder list, the extension list and the excludes are immutable
// snapshots swapped under a brief lock; the time fields and the load state
// are atomics.
#pragma once

#include "nodes/AwaitableCounter.h"
#include "nodes/ProjectExtension.h"
#include "project/composer/IWorkspaceFileEvents.h"
#include "project/container/ProjectContainer.h"
#include "project/nodes/FolderContentService.h"
#include "protocol/custom/LoadStatusParams.h"
#include "server/ErrorBucket.h"
#include "server/HeapTrimSchedule.h"
#include "server/IWorkspaceHost.h"
#include "server/PhpEnvironment.h"
#include "server/VersionStamp.h"
#include "server/workspace/FolderEnumerator.h"
#include "server/workspace/IWorkspacePipeline.h"
#include "support/ClientUri.h"
#include "text/EventSource.h"
#include "types/nodes/ProjectAnalysisDriver.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::editorconfig {
class IConventionContext;
class Workspace;
} // namespace quorvale::editorconfig

namespace quorvale::php::languageserver {

class AnalysisQueue;
class IFileSystem;
class IWorkerFactory;
class ParseQueue;
class PharProject;
class PharProjectsCollection;
class PhpSourceUnit;
class PhpTextDocument;
class ReadFileQueue;
class WorkspaceConventions;

class WorkspaceProject final : public nodes::project::containers::ProjectContainer,
                               public IWorkspacePipeline,
                               public nodes::project::IProjectFolderContentService,
                               public nodes::project::IWorkspaceFileEvents,
                               public nodes::project::IProjectLogger,
                               public nodes::project::IWorkspaceFolders,
                               public nodes::project::IProjectAnalysisDriver {
public:
    using ClientUri = quorvale::languageserver::textdocument::ClientUri;
    using IFileInfo = nodes::project::IFileInfo;
    using LoadStatusParams = quorvale::languageserver::protocol::custom::LoadStatusParams;
    using Clock = std::chrono::steady_clock;
    using LoadStatusEvent = quorvale::utils::EventSource<WorkspaceProject&, const LoadStatusParams&>;
    using Counter = ::php::kestrune::language::nodes::AwaitableCounter;

    /// Folder names left out of every walk.
    static const std::vector<std::u16string>& DefaultIgnoredFolders();
    /// The busy time after each queued analysis.
    static constexpr std::chrono::seconds BusyDelay{3};
    /// A stretch of file analyses at least this long, ended, has its class
    /// graphs let go and its freed pages given back: a load or a bulk
    /// re-analysis, not an editor's files.
    static constexpr int32_t SettledStretch = 16;
    /// The class graphs of the file analyses, all workers' together, are let
    /// go once they hold more nodes than this: each node holds its class's
    /// declaration, and with it the tree of a closed file, outside the tree
    /// cache. (The trees keep their routines' results, which later analyses
    /// reuse, so a bulk pass lets go of them seldom.)
    static constexpr std::size_t ClassGraphBound = 20000;

    /// One workspace folder: its URI and its .editorconfig conventions.
    class Folder final : public nodes::project::IProjectFolder {
    public:
        Folder(WorkspaceProject& project, ClientUri uri, std::shared_ptr<editorconfig::Workspace> conventions);
        const ClientUri& Uri() const noexcept { return uri_; }
        const std::shared_ptr<editorconfig::Workspace>& Conventions() const noexcept { return conventions_; }
        text::SharedString ProjectDir() const override { return dir_; }
        const nodes::frameworks::IProjectFrameworks* Frameworks() const override;
        const nodes::project::IProjectSettingsStorage* Settings() const override;
        void Dispose();

    private:
        WorkspaceProject& project_;
        ClientUri uri_;
        text::SharedString dir_;
        std::shared_ptr<editorconfig::Workspace> conventions_;
    };

    /// Made through `std::make_shared` (the container hands out pointers
    /// that keep it alive). The host's services must hold an
    /// `IWorkerFactory` and an `IFileSystem`. `parallelism` above 0 is the
    /// degree of all three queues.
    WorkspaceProject(std::u16string name, IWorkspaceHost& host,
                     std::vector<std::shared_ptr<WorkspaceProject>> additionalReferences, std::stop_token lifetime,
                     IWorkerFactory& workers, IFileSystem& fileSystem, int32_t parallelism = 0);
    ~WorkspaceProject() override;

    IWorkspaceHost& Host() noexcept { return host_; }
    ErrorBucket& Errors() noexcept { return errors_; }
    WorkspaceConventions& Conventions() noexcept { return *conventions_; }
    std::vector<std::shared_ptr<WorkspaceProject>> AdditionalReferences() const;
    /// Replaces the additional references (none: empty) and raises their change.
    void UpdateAdditionalReferences(std::vector<std::shared_ptr<WorkspaceProject>> references);

    bool EnableComposerNodes() const override { return composerNodes_.load(std::memory_order_acquire); }
    void SetEnableComposerNodes(bool value) noexcept { composerNodes_.store(value, std::memory_order_release); }
    text::SharedString ProjectName() const override { return name_; }
    text::SharedString ProjectDir() const override { return text::SharedString::Make(u""); }

    // --- Environment and language level -------------------------------------

    /// The server's environment of the project, or null before the first.
    std::shared_ptr<const PhpEnvironment> ServerEnvironment() const;
    syntax::LanguageFeatures LanguageFeatures() const override;
    /// With the host's short-open-tag mode; 8.4 without an environment.
    syntax::LanguageFeatures ResolveLanguageFeatures(const PhpEnvironment* environment) const;
    /// The level for a file's text: an XML prolog near the start turns the
    /// automatic short open tags off.
    syntax::LanguageFeatures GuessLanguageFeatures(std::u16string_view text) const override;

    // --- Folders ---------------------------------------------------------------

    /// False when a folder with that URI is there already (paths compare
    /// with the file system's case rule). Starts the folder's walk.
    bool AddFolder(const ClientUri& uri);
    /// Removes every folder with that URI, and the files under it.
    void RemoveFolder(const ClientUri& uri);
    void RemoveFolder(std::size_t index);
    /// The given folders, in order; none or an empty list forgets every file
    /// (their diagnostics are published empty) but keeps the folders.
    void UpdateFolders(const std::optional<std::vector<ClientUri>>& uris);
    /// Forgets every folder and file.
    void Clear();
    /// Walks the folder (again) in the background.
    void IncludeFolder(const ClientUri& uri, bool flag);
    /// The last added folder that contains the path (a URI or a local path),
    /// with the path relative to it.
    bool HasFolderForDocument(std::u16string_view path, std::u16string* relative = nullptr) const;
    std::shared_ptr<const Folder> FolderForDocument(std::u16string_view path, std::u16string* relative = nullptr) const;
    bool HasRemoteFolder() const;
    std::vector<ClientUri> Folders() const;
    std::vector<std::shared_ptr<const nodes::project::IProjectFolder>> WorkspaceFolders() const override;

    // --- Files -----------------------------------------------------------------

    /// "php" in any case, or an extension added by `AddFileFilter`; never
    /// "js", "css", "json" or "png".
    bool IsPhpFile(std::u16string_view path) const;
    /// Excluded by "files.exclude" or a compiled view template of a framework.
    bool IsIgnoredFileName(std::u16string_view path) const;
    /// A "*.ext" pattern makes "ext" a PHP extension ("files.associations").
    void AddFileFilter(std::u16string_view pattern);
    std::vector<std::u16string> FileExtensions() const;
    /// The excluded folder-relative globs ("files.exclude"): they apply at
    /// once, then the walk runs again on the pool; files no longer found are
    /// removed.
    std::shared_future<void> SetExclude(std::vector<std::u16string> globs);

    void UpdateFile(const ClientUri& uri, bool countsForLoad) override;
    /// The container's own store of a made node stays reachable.
    using ProjectContainer::UpdateNode;
    /// Parses the document's dirty texts and stores its node; null when an
    /// open editor text wins over a text read from disk, for an archive, when
    /// there is no tree or when a later read was stored already.
    std::shared_ptr<const IFileInfo> UpdateNode(const std::shared_ptr<PhpTextDocument>& document,
                                                std::u16string_view reason) override;
    /// Whether a text read from disk may still become the file's node (and
    /// its syntax errors the file's): no open editor text, no later text
    /// stored, no removal of the file or its folder since it was read.
    bool AcceptsDiskText(const PhpTextDocument& document) const;
    /// A document's new tree: stores its node unless a later text was stored.
    /// Called by the document after each parse that made a tree.
    std::shared_ptr<const IFileInfo> DocumentParsed(PhpTextDocument& document,
                                                    const std::shared_ptr<PhpSourceUnit>& unit);
    /// The file's node, else the archive at that path.
    bool RemoveFile(std::u16string_view uri);
    bool RemoveNode(std::u16string_view path) override;
    /// The archives below the folder, then the files.
    void RemoveNodesWithinDirectory(std::u16string_view uri) override;
    void InvalidateEditorConfigFile(std::u16string_view uri, bool created);

    /// The walk of one folder, calling `action` with each PHP file or archive.
    void EnumeratePhpFilesInFolder(std::u16string_view path, const std::function<void(std::u16string_view)>& action,
                                   bool flag) override;
    nodes::project::FileSequence EnumerateFiles(const std::u16string& extension) override;
    void EnumerateFiles(const FileAction& fileAction, const std::optional<std::u16string>& startFolder,
                        const std::u16string& pattern, const FileFilter& filter, std::stop_token cancellation) override;

    // --- Archives ------------------------------------------------------------------

    PharProjectsCollection& PharProjects() noexcept { return *phars_; }
    void AddPharArchive(std::u16string_view path, std::span<const uint8_t> bytes) override;
    /// The archive's project among this project's archives, else the first
    /// reference offering it.
    std::shared_ptr<const nodes::project::IPharProject> GetPharFile(std::u16string_view path) const override;
    std::shared_ptr<PharProject> GetPharProject(std::u16string_view path) const;

    // --- Analysis and diagnostics ------------------------------------------------

    /// 0 no problems, 1 problems of files open in the editor, 2 of all files.
    int32_t ProblemsAnalysisScope() const noexcept { return scope_.load(std::memory_order_acquire); }
    void SetProblemsAnalysisScope(int32_t scope);
    bool ShowAnalysisErrors(int32_t scope, const IFileInfo* node) const;
    bool ShowAnalysisErrors(int32_t scope, std::u16string_view path, bool live) const;
    void EnqueueNode(const std::shared_ptr<const IFileInfo>& node) override;
    void EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>& nodes) override;
    void EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>& nodes, bool filter);
    /// The analysis's bulk queueing: the files whose problems show.
    void EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>& nodes, int32_t priority) override;
    void EnqueueOpenedDocuments();
    /// The project's background re-analysis (without the flow analysis:
    /// every file queued at once, each analysed to an empty list).
    void ReanalyseAll(bool force);
    /// Analyses the file; past `ClassGraphBound` the class graphs go, and the
    /// heap's freed pages are given back at the periodic step.
    void AnalyseNode(const std::shared_ptr<const IFileInfo>& node) override;
    /// Once a stretch of many file analyses ended (a load's or a bulk
    /// re-analysis' end), the class graphs the analyses walked are let go,
    /// the tree cache keeps only its idle share, and the heap's freed pages
    /// are given back at the periodic step; an editor's files alone keep the
    /// graphs.
    void AnalysesEnded() override;
    /// The node count past which the class graphs go (`ClassGraphBound`).
    void SetClassGraphBound(std::size_t nodes) noexcept { classGraphBound_.store(nodes, std::memory_order_relaxed); }
    /// The file's analysis diagnostics; none stands for an empty list.
    void
    UpdateAnalysisErrors(const std::shared_ptr<const IFileInfo>& node,
                         std::shared_ptr<const std::vector<php::controlflow::analysis::errors::CommonError>> errors);
    /// A file's analysed diagnostics followed by its unused use directives
    /// (open files only).
    void UpdateAnalysisErrors(const std::shared_ptr<const IFileInfo>& node,
                              std::span<const php::controlflow::analysis::errors::CommonError> errors) override;
    /// One "The use directive is unnecessary." at each unused alias of an
    /// open file; none for other files.
    std::vector<php::controlflow::analysis::errors::CommonError> CheckUnusedUse(const IFileInfo& node) const;
    int32_t WarningFlags(const syntax::SourceUnit* unit) const override;
    int32_t WarningFlags() const override { return WarningFlags(nullptr); }
    bool IsOpenedInEditor(const IFileInfo& node) const override;
    /// A text of an open document that the editor changed since the open.
    bool IsEditedInEditor(const IFileInfo& node) const;
    bool IsUserIdle() const override;
    /// The conventions of a file: the problem selectors and the folder's
    /// .editorconfig. Null for none.
    std::shared_ptr<editorconfig::IConventionContext> GetCodeConventions(std::u16string_view uri,
                                                                         bool withoutProjectConventions = false);

    // --- Load status and waiting ------------------------------------------------------

    int32_t PendingLoadCount() const;
    bool IsLoadPending() const override;
    void ScheduleLoadStatusUpdate() override;
    void FireLoadStatusUpdate();
    LoadStatusParams LastLoadStatus() const;
    /// The periodic step's turn of the project.
    void DoEvents();
    /// What a parse of an open document replaced (its former tree, tens of
    /// mebibytes for a large file): held until `ReleaseRetired`, so that
    /// freeing it does not delay the publish of the new text's diagnostics.
    /// Asks for a periodic step. `textLength`: the length of the text that
    /// parse read.
    void RetireLater(std::vector<std::shared_ptr<const void>> replaced, int32_t textLength);
    /// Frees what was retired; true when that came from the parse of a
    /// large text, when the texts of the trees retired since the last true
    /// answer add up to a large one (many small files edited), or when a
    /// stretch of many file analyses ended or the class graphs went past
    /// their bound since: the freed pages are worth giving back.
    bool ReleaseRetired();
    void CheckIfUpdateCompleted() override;
    LoadStatusEvent& LoadStatusUpdate() noexcept { return loadStatusUpdate_; }
    int32_t LoadState() const noexcept { return loadState_.load(std::memory_order_acquire); }
    /// Completes once the folders are walked and every file read and parsed
    /// (twice in a row), and composer indexing ended.
    std::shared_future<void> IndexingCompletedTask();
    /// Then the analyses queued meanwhile are done.
    std::shared_future<void> AnalysisCompletedTask();
    Counter& FolderCounter() override { return folderCounter_; }
    /// Where the project reads its files.
    IFileSystem& FileSystem() noexcept { return fileSystem_; }
    ReadFileQueue& ReadQueue() noexcept { return *readQueue_; }
    ParseQueue& ParseFileQueue() noexcept { return *parseQueue_; }
    AnalysisQueue& AnalyseQueue() noexcept { return *analysisQueue_; }

    // --- References, services, log -------------------------------------------------------

    std::vector<std::shared_ptr<nodes::project::IProjectReferences>> ResolveReferences() const override;
    std::shared_ptr<nodes::project::IProjectFolderContentService> ContentService() const override;
    std::shared_ptr<editorconfig::IConventionProvider> ConventionProvider() const override { return nullptr; }
    std::shared_ptr<const nodes::project::IProjectLogger> Logger() const override;
    FileEvent& _file_event() override { return fileEvent_; }
    /// "window/logMessage" of type 1 (error) or 3 (information).
    void Log(bool isError, std::u16string_view text) const override;
    /// A line of the log at a level (0 information, 1 error, 2 warning, 3 verbose).
    void Log(int32_t level, std::u16string_view text) const { host_.Log(level, text); }
    void ReportException(const std::exception& failure) override;

    bool IsDisposed() const override { return ProjectContainer::IsDisposed(); }
    WorkspaceProject* Project() override { return this; }
    void Dispose() override;

private:
    class AdditionalReferencesList;
    struct FolderList;
    struct Excludes;

    bool SameFolder(std::u16string_view a, std::u16string_view b) const;
    std::shared_ptr<const FolderList> LoadFolders() const;
    std::shared_ptr<nodes::project::IProjectReferences> AdditionalReferencesProvider() const;
    void StoreFolders(std::shared_ptr<const FolderList> folders);
    std::shared_ptr<Folder> MakeFolder(const ClientUri& uri);
    void ForgetAllNodes();
    void OnUpdateCompleted();
    std::shared_ptr<const IFileInfo> StoreUnit(const std::shared_ptr<PhpSourceUnit>& unit, bool live);
    /// Records that the file (or every file below the folder; all files for
    /// the empty key) left the project now.
    void NoteRemoval(std::u16string key, bool folder);
    /// Whether the file left the project after a text of it stamped `stamp`
    /// was read: that text must not bring it back.
    bool RemovedSince(std::u16string_view key, const VersionStamp& stamp) const;
    /// Forgets the removals once no read or parse is pending.
    void ForgetRemovalsIfIdle();
    void EnumerateFilesInFolder(std::u16string_view path, const std::function<void(std::u16string_view)>& action,
                                bool flag, std::stop_token token);
    FolderEnumerator::Hooks WalkHooks();

    static int64_t Ticks(Clock::time_point time) noexcept { return time.time_since_epoch().count(); }
    static int64_t NowTicks() noexcept { return Ticks(Clock::now()); }

    text::SharedString name_;
    IWorkspaceHost& host_;
    std::stop_token lifetime_;
    IWorkerFactory& workers_;
    IFileSystem& fileSystem_;
    std::shared_ptr<AdditionalReferencesList> additional_;
    std::atomic<bool> composerNodes_{true};
    ErrorBucket errors_;
    std::unique_ptr<WorkspaceConventions> conventions_;
    std::atomic<int32_t> scope_{1};
    std::atomic<int32_t> loadState_{2};
    // Steady-clock ticks; 0 stands for none.
    std::atomic<int64_t> busyUntil_{0};
    std::atomic<int64_t> loadStatusDue_{0};
    // Set while a load runs, taken by the status that ends it.
    std::atomic<bool> loadRunning_{false};
    std::atomic<int64_t> updateCompletedAt_{0};
    Counter folderCounter_;

    // Guards the snapshots below: held only to take or swap one.
    mutable std::mutex lock_;
    std::shared_ptr<const FolderList> folders_;
    std::shared_ptr<const std::vector<std::u16string>> extensions_;
    std::unique_ptr<Excludes> excludes_;
    LoadStatusParams lastStatus_;
    std::shared_ptr<PharProjectsCollection> phars_;

    std::shared_ptr<AnalysisQueue> analysisQueue_;
    std::shared_ptr<ParseQueue> parseQueue_;
    std::shared_ptr<ReadFileQueue> readQueue_;
    // The queues' loops and the folder walks under way: disposal waits for
    // them, since their items use this project. Guarded by `lock_`.
    std::vector<std::shared_future<void>> queueLoops_;
    std::vector<std::shared_future<void>> folderWalks_;

    FileEvent fileEvent_;
    LoadStatusEvent loadStatusUpdate_;
    uint64_t updateCompletedToken_ = 0;
    uint64_t nodeRemovedToken_ = 0;
    uint64_t environmentToken_ = 0;

    // Guards `retired_`, what parses replaced and the periodic step frees.
    std::mutex retiredLock_;
    std::vector<std::shared_ptr<const void>> retired_;
    bool retiredLarge_ = false;
    RetiredTextTally retiredText_;
    // The file analyses that ended since the queue was last idle.
    std::atomic<int32_t> analysesInStretch_{0};
    std::atomic<bool> analysesSettled_{false};
    std::atomic<std::size_t> classGraphBound_{ClassGraphBound};

    // Removals while reads may be under way, with their steady-clock ticks;
    // forgotten when no read or parse is pending (a removal, `DoEvents`).
    mutable std::mutex removalsLock_;
    std::unordered_map<std::u16string, int64_t> removedFiles_;
    std::vector<std::pair<std::u16string, int64_t>> removedFolders_;
};

} // namespace quorvale::php::languageserver

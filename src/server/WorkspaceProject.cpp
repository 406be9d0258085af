// The workspace project: construction, folders, files and the node store.
#include "server/WorkspaceProject.h"

#include "flow/ProjectAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "project/editorconfig/ConventionProviderFactory.h"
#include "project/editorconfig/Workspace.h"
#include "server/IFileSystem.h"
#include "server/IWorkerFactory.h"
#include "server/WorkspaceConventions.h"
#include "server/documents/ClosedPhpFile.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "server/phar/PharProject.h"
#include "server/phar/PharProjectsCollection.h"
#include "server/workspace/AnalysisQueue.h"
#include "server/workspace/FolderEnumerator.h"
#include "server/workspace/ParseQueue.h"
#include "server/workspace/ProcessFolderWorker.h"
#include "server/workspace/ReadFileQueue.h"
#include "services/ExcludeCollection.h"
#include "services/PathUtils2.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <algorithm>
#include <array>
#include <functional>
#include <type_traits>
#include <unordered_set>

namespace quorvale::php::languageserver {

using Features = syntax::LanguageFeatures;
using quorvale::languageserver::utils::PathUtils2;

namespace {

using quorvale::text::EndsWithIgnoreAsciiCase;
using quorvale::text::EqualsIgnoreAsciiCase;

bool IsDigitOrLowerLetter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
}

// The path without a "file://" scheme, so that URIs and local paths compare.
std::u16string_view WithoutFileScheme(std::u16string_view path) {
    if (path.size() >= 7 && EqualsIgnoreAsciiCase(path.substr(0, 7), u"file://"))
        path.remove_prefix(7);
    return path;
}

// Paths of this platform's file system: exact on Linux, as document URIs
// compare, ignoring case where the file system does.
bool SamePathText(std::u16string_view a, std::u16string_view b) {
    if constexpr (quorvale::languageserver::textdocument::ClientUri::kPathsIgnoreCase)
        return EqualsIgnoreAsciiCase(a, b);
    else
        return a == b;
}

// Whether `path` lies in `folder` (both URIs or local paths), with the rest.
bool IsSubPath(std::u16string_view folder, std::u16string_view path, std::u16string* relative) {
    // Trailing separators of the folder go first, so "/srv/app/" and "/srv/app" behave alike. For
    // the path "/srv/app/src/a.php" the rest is "/src/a.php" and the relative path "src/a.php".
    // The folder itself also counts as inside, with an empty relative path.
    folder = WithoutFileScheme(folder);
    path = WithoutFileScheme(path);
    while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\'))
        folder.remove_suffix(1);
    if (path.size() < folder.size() || !SamePathText(path.substr(0, folder.size()), folder))
        return false;
    std::u16string_view rest = path.substr(folder.size());
    // The match must end at a separator: "/srv/app2/x.php" starts with "/srv/app", but its rest
    // "2/x.php" shows that it is a different folder.
    if (!rest.empty() && rest.front() != u'/' && rest.front() != u'\\')
        return false;
    while (!rest.empty() && (rest.front() == u'/' || rest.front() == u'\\'))
        rest.remove_prefix(1);
    // Written only on success; a failed test leaves the caller's string as it was.
    if (relative)
        *relative = std::u16string(rest);
    return true;
}

// The node store's key of a file: the identity text of its URI. Local paths
// are turned into file URIs first.
std::u16string NodeKey(std::u16string_view path) {
    // Only text without "://" that starts with a slash or backslash is taken as a local path; the
    // rest is handed to the URI type as it stands.
    if (path.find(u"://") == std::u16string_view::npos && !path.empty() &&
        (path.front() == u'/' || path.front() == u'\\'))
        return quorvale::languageserver::textdocument::ClientUri::FromLocalPath(path).ToString();
    return quorvale::languageserver::textdocument::ClientUri(path).ToString();
}

} // namespace

// --- Nested types ------------------------------------------------------------

struct WorkspaceProject::Excludes {
    utils::ExcludeCollection Collection{WorkspaceProject::DefaultIgnoredFolders()};
};

// Treated as immutable once published: a change copies the list and swaps the pointer under lock_,
// so a reader holding a snapshot can walk it without the lock.
struct WorkspaceProject::FolderList {
    std::vector<std::shared_ptr<Folder>> Items;
};

// The projects that the owner refers to, shared with whoever asks for the references provider.
// Readers get a copy taken under the lock, so a concurrent Update does not disturb their loop.
class WorkspaceProject::AdditionalReferencesList final : public nodes::project::IProjectReferences {
public:
    using ReferencesChangedEvent = quorvale::utils::EventSource<const nodes::project::ReferencesChangedEventArgs&>;

    std::vector<std::shared_ptr<WorkspaceProject>> Projects() const {
        std::lock_guard lock(lock_);
        return projects_;
    }
    void Update(const WorkspaceProject& owner, std::vector<std::shared_ptr<WorkspaceProject>> projects) {
        {
            std::lock_guard lock(lock_);
            projects_ = std::move(projects);
        }
        // Raised after the lock is released: a listener that asks for References() takes the same
        // mutex, which is not recursive and would deadlock.
        changed_.Raise(nodes::project::ReferencesChangedEventArgs{&owner});
    }
    nodes::project::ReferenceList References() const override {
        nodes::project::ReferenceList list;
        for (auto& project : Projects())
            list.push_back(std::static_pointer_cast<const nodes::project::IReference>(
                std::static_pointer_cast<const nodes::project::containers::ProjectContainer>(project)));
        return list;
    }
    ReferencesChangedEvent& ReferencesChanged() const override { return changed_; }

private:
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<WorkspaceProject>> projects_;
    // Mutable, so that the const accessor can hand out an event that listeners subscribe to.
    mutable ReferencesChangedEvent changed_;
};

// The directory text is made from uri_, since the parameter is moved from by then. This relies on
// uri_ being declared before dir_, as members are initialised in the order of their declaration.
WorkspaceProject::Folder::Folder(WorkspaceProject& project, ClientUri uri,
                                 std::shared_ptr<editorconfig::Workspace> conventions)
    : project_(project), uri_(std::move(uri)), dir_(text::SharedString::Make(uri_.ToString())),
      conventions_(std::move(conventions)) {}

// Brings the project's frameworks up to date before answering. They belong to the project, so its
// folders share one answer.
const nodes::frameworks::IProjectFrameworks* WorkspaceProject::Folder::Frameworks() const {
    project_.UpdateFrameworks();
    return project_.ProjectContainer::Frameworks();
}

const nodes::project::IProjectSettingsStorage* WorkspaceProject::Folder::Settings() const {
    return project_.ProjectContainer::Settings();
}

void WorkspaceProject::Folder::Dispose() {
    // Null for a folder without a local path and for one whose conventions could not be set up;
    // see MakeFolder.
    if (conventions_)
        conventions_->Dispose();
}

const std::vector<std::u16string>& WorkspaceProject::DefaultIgnoredFolders() {
    static const std::vector<std::u16string> names{
        u".git",           u".github",  u".svn",  u".hg",          u".DS_Store", u".vs", u".vscode",
        u".vscode-server", u".history", u".idea", u"node_modules", u".",         u"..",  u"$Recycle.Bin"};
    return names;
}

// --- Construction and lifetime --------------------------------------------------

WorkspaceProject::WorkspaceProject(std::u16string name, IWorkspaceHost& host,
                                   std::vector<std::shared_ptr<WorkspaceProject>> additionalReferences,
                                   std::stop_token lifetime, IWorkerFactory& workers, IFileSystem& fileSystem,
                                   int32_t parallelism)
    : name_(text::SharedString::Make(name)), host_(host), lifetime_(std::move(lifetime)), workers_(workers),
      fileSystem_(fileSystem), additional_(std::make_shared<AdditionalReferencesList>()),
      folders_(std::make_shared<const FolderList>()),
      extensions_(std::make_shared<const std::vector<std::u16string>>(std::vector<std::u16string>{u"php", u"phtml"})),
      excludes_(std::make_unique<Excludes>()) {
    conventions_ = std::make_unique<WorkspaceConventions>(this);
    // The read queue is built over the parse queue, so that one has to exist first. The loops are
    // started after all three queues are made, and their futures are kept for Dispose to wait on.
    analysisQueue_ = std::make_shared<AnalysisQueue>(lifetime_, *this, parallelism);
    parseQueue_ = std::make_shared<ParseQueue>(lifetime_, *this, parallelism);
    readQueue_ = std::make_shared<ReadFileQueue>(lifetime_, fileSystem_, *parseQueue_, *this, parallelism);
    queueLoops_.push_back(workers_.StartBackgroundWorker(analysisQueue_, lifetime_));
    queueLoops_.push_back(workers_.StartBackgroundWorker(parseQueue_, lifetime_));
    queueLoops_.push_back(workers_.StartBackgroundWorker(readQueue_, lifetime_));
    phars_ = std::make_shared<PharProjectsCollection>(this);
    additional_->Update(*this, std::move(additionalReferences));

    // Ties diagnostics to nodes: when the container reports a node removed, its errors go too. A
    // file that has diagnostics but no node raises no such event, so the removal methods below
    // call errors_.NodeRemoved for it themselves.
    nodeRemovedToken_ = NodeRemoved().Add(
        [this](const nodes::project::NodeRemovedEventArgs& args) { errors_.NodeRemoved(args.FilePath.View()); });
    updateCompletedToken_ = UpdateCompleted().Add([this](ProjectContainer&) { OnUpdateCompleted(); });
    // The flow analysis follows the environment itself.
    if (!php::controlflow::analysis::ProjectAnalysis::Of(*this))
        environmentToken_ = EnvironmentChanged().Add([this](const auto&) { ReanalyseAll(true); });
    // Changed selectors can alter which problems count in any file, so all of them are marked
    // dirty.
    conventions_->OnChange().Add([this] { errors_.AllDirty(); });
}

WorkspaceProject::~WorkspaceProject() {
    Dispose();
}

void WorkspaceProject::Dispose() {
    // Lets the destructor call this again after an explicit Dispose.
    if (IsDisposed())
        return;
    // The walks and the queues stop at their next item; the loops are
    // waited for, since their items use this project.
    folderCounter_.Dispose();
    readQueue_->Dispose();
    parseQueue_->Dispose();
    analysisQueue_->Dispose();
    std::vector<std::shared_future<void>> loops;
    {
        // The futures are moved out under the lock and waited for outside it. Running items may
        // need lock_ themselves, for instance in LoadFolders, and waiting with it held would never
        // end.
        std::lock_guard lock(lock_);
        loops.swap(queueLoops_);
        loops.insert(loops.end(), folderWalks_.begin(), folderWalks_.end());
        folderWalks_.clear();
    }
    for (auto& loop : loops)
        if (loop.valid())
            loop.wait();
    // Folders are disposed only after the loops have ended, because a running item may still use a
    // folder's conventions.
    std::shared_ptr<const FolderList> folders = LoadFolders();
    for (const auto& folder : folders->Items)
        folder->Dispose();
    phars_->Dispose();
    ProjectContainer::Dispose();
    // The list holds strong pointers, so emptying it releases the referenced projects and tells
    // listeners that the references are gone.
    additional_->Update(*this, {});
}

std::vector<std::shared_ptr<WorkspaceProject>> WorkspaceProject::AdditionalReferences() const {
    return additional_->Projects();
}

std::shared_ptr<nodes::project::IProjectReferences> WorkspaceProject::AdditionalReferencesProvider() const {
    return additional_;
}

void WorkspaceProject::UpdateAdditionalReferences(std::vector<std::shared_ptr<WorkspaceProject>> references) {
    additional_->Update(*this, std::move(references));
}

// --- Environment and language level ------------------------------------------------

std::shared_ptr<const PhpEnvironment> WorkspaceProject::ServerEnvironment() const {
    // Null when there is no environment or when it is of another type; ResolveLanguageFeatures
    // accepts that null.
    return std::dynamic_pointer_cast<const PhpEnvironment>(Environment());
}

Features WorkspaceProject::LanguageFeatures() const {
    return ResolveLanguageFeatures(ServerEnvironment().get());
}

// The language level comes from the given environment, but the short-tag mode is always read from
// the host's. With no environment given, mode 0 yields PhpLevel84 plus short tags and mode 2
// yields PhpLevel84 alone.
Features WorkspaceProject::ResolveLanguageFeatures(const PhpEnvironment* environment) const {
    std::shared_ptr<const PhpEnvironment> current = host_.Environment();
    int32_t mode = current ? current->ShortOpenTags() : 0;
    if (!environment)
        return mode == 2 ? Features::PhpLevel84 : Features::PhpLevel84 | Features::AllowShortOpenTag;
    return environment->GetLanguageFeatures(mode != 2);
}

Features WorkspaceProject::GuessLanguageFeatures(std::u16string_view text) const {
    Features features = LanguageFeatures();
    if ((features & Features::AllowShortOpenTag) == Features::AllowShortOpenTag) {
        std::shared_ptr<const PhpEnvironment> current = host_.Environment();
        // An XML prolog would otherwise be read as a short open tag. Only the first 64 characters
        // are searched: a "<?xml" at offset 59 ends at 63 and is found, one at 60 is not. A mode
        // other than 0 is respected, and the tags stay allowed.
        if ((!current || current->ShortOpenTags() == 0) && text.substr(0, 64).find(u"<?xml") != text.npos)
            features &= ~Features::AllowShortOpenTag;
    }
    return features;
}

// --- Folders ---------------------------------------------------------------------

std::shared_ptr<const WorkspaceProject::FolderList> WorkspaceProject::LoadFolders() const {
    // The lock covers just the copy of the pointer; the caller's snapshot keeps the list alive
    // afterwards.
    std::lock_guard lock(lock_);
    return folders_;
}

void WorkspaceProject::StoreFolders(std::shared_ptr<const FolderList> folders) {
    std::lock_guard lock(lock_);
    folders_ = std::move(folders);
}

bool WorkspaceProject::SameFolder(std::u16string_view a, std::u16string_view b) const {
    auto trim = [](std::u16string_view text) {
        while (text.size() > 1 && (text.back() == u'/' || text.back() == u'\\'))
            text.remove_suffix(1);
        return text;
    };
    return SamePathText(trim(a), trim(b));
}

// Only a folder with a local path gets conventions. A failure while they are made, hooked or
// subscribed to drops them altogether, so a folder has either a complete set or none.
std::shared_ptr<WorkspaceProject::Folder> WorkspaceProject::MakeFolder(const ClientUri& uri) {
    std::shared_ptr<editorconfig::Workspace> conventions;
    std::u16string local;
    if (uri.TryGetLocalPath(local)) {
        try {
            editorconfig::ConventionProviderFactory factory;
            conventions = std::make_shared<editorconfig::Workspace>(local, factory.GetFileReaderCreator());
            // Without a watcher the files are read once; the editor's file
            // events still invalidate them.
            factory.TryHookWatcher(conventions.get());
            // An editor configuration change marks all files of the project dirty, not just those
            // of this folder.
            conventions->OnChange().Add([this](editorconfig::Workspace&) { errors_.AllDirty(); });
        } catch (const std::exception&) {
            // The folder works without conventions.
            conventions.reset();
        }
    }
    return std::make_shared<Folder>(*this, uri, std::move(conventions));
}

// False means that nothing was added, because the project is disposed or already holds the folder.
// True means that the walk was handed to a worker, not that it has finished.
bool WorkspaceProject::AddFolder(const ClientUri& uri) {
    if (IsDisposed())
        return false;
    std::shared_ptr<const FolderList> current = LoadFolders();
    for (const auto& folder : current->Items)
        if (SameFolder(folder->Uri().ToString(), uri.ToString()))
            return false;
    // Made before the lock is taken, since setting up conventions may touch the disk and would
    // hold up readers of the list.
    std::shared_ptr<Folder> folder = MakeFolder(uri);
    {
        std::lock_guard lock(lock_);
        // Copies the list as it is now rather than the earlier snapshot, which would undo a change
        // made by another thread in between.
        auto next = std::make_shared<FolderList>(*folders_);
        next->Items.push_back(folder);
        folders_ = std::move(next);
    }
    host_.Log(3, u"Indexing '" + uri.ToString() + u"' ...");
    // The references follow the folders' files: composer's packages are
    // indexed as the walk finds their installed.json.
    EnsureReferences();
    IncludeFolder(uri, false);
    return true;
}

void WorkspaceProject::IncludeFolder(const ClientUri& uri, bool flag) {
    if (IsDisposed())
        return;
    auto worker = std::make_shared<ProcessFolderWorker>(*this, uri, flag);
    // Count and state are set before the worker starts, so the walk is already accounted for when
    // its first step runs.
    folderCounter_.Increment();
    loadState_.store(2, std::memory_order_release);
    // A default stop token can never be signalled, unlike the lifetime token the queue loops get.
    // The walk ends early through the project's disposal instead, and Dispose waits for the future
    // stored below.
    std::shared_future<void> done = workers_.StartBackgroundWorker(worker, std::stop_token());
    std::lock_guard lock(lock_);
    // Finished walks are dropped as new ones start, so the list stays short.
    std::erase_if(folderWalks_, [](const std::shared_future<void>& walk) {
        // A wait of zero seconds only polls, so the lock is not held for a walk that is still
        // running.
        return walk.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    folderWalks_.push_back(std::move(done));
}

void WorkspaceProject::RemoveFolder(const ClientUri& uri) {
    // Repeats with a fresh snapshot until no entry matches, so duplicates and folders added
    // meanwhile are removed too.
    for (;;) {
        std::shared_ptr<const FolderList> current = LoadFolders();
        auto it = std::find_if(current->Items.rbegin(), current->Items.rend(), [&](const auto& folder) {
            return SameFolder(folder->Uri().ToString(), uri.ToString());
        });
        if (it == current->Items.rend())
            return;
        // Turns the reverse iterator into a forward index. For a match at index 1, base() points
        // at index 2, and 2 minus 1 gives 1.
        RemoveFolder(static_cast<std::size_t>(std::distance(current->Items.begin(), it.base()) - 1));
    }
}

void WorkspaceProject::RemoveFolder(std::size_t index) {
    std::shared_ptr<Folder> removed;
    {
        std::lock_guard lock(lock_);
        // Tested against the current list under the lock, because it may have become shorter since
        // the caller worked out the index.
        if (index >= folders_->Items.size())
            return;
        auto next = std::make_shared<FolderList>(*folders_);
        removed = next->Items[index];
        next->Items.erase(next->Items.begin() + static_cast<std::ptrdiff_t>(index));
        folders_ = std::move(next);
    }
    // The folder has left the list before its nodes are removed. A file of it that is read late is
    // then held by no folder, unless another one contains it, and RemovedSince keeps it out.
    removed->Dispose();
    RemoveNodesWithinDirectory(removed->Uri().ToString());
}

void WorkspaceProject::ForgetAllNodes() {
    // The empty key stands for every path in RemovedSince, which then compares times only. Noted
    // before the nodes go, so a text read earlier cannot bring one back, while a file read
    // afterwards is accepted.
    NoteRemoval(std::u16string(), true);
    // Each file leaves with its removal event: the tables forget its
    // declarations and the bucket publishes its diagnostics empty once.
    for (const auto& file : Files())
        ProjectContainer::RemoveNode(file->FilePath().View());
    // Files whose text never parsed have diagnostics but no node.
    for (const FileErrors& file : errors_.AllErrors())
        errors_.NodeRemoved(file.Path);
}

void WorkspaceProject::UpdateFolders(const std::optional<std::vector<ClientUri>>& uris) {
    if (!uris || uris->empty()) {
        ForgetAllNodes();
        return;
    }
    // Folders already held are left alone by AddFolder, so only new ones are walked.
    for (const ClientUri& uri : *uris)
        AddFolder(uri);
    std::shared_ptr<const FolderList> current = LoadFolders();
    // Goes from the back, so that removing one entry does not shift the indexes still to be
    // tested. With A, B and C held and only B wanted, index 2 is removed and then index 0.
    for (std::size_t i = current->Items.size(); i-- > 0;) {
        bool kept = std::any_of(uris->begin(), uris->end(), [&](const ClientUri& uri) {
            return SameFolder(uri.ToString(), current->Items[i]->Uri().ToString());
        });
        if (!kept)
            RemoveFolder(i);
    }
}

void WorkspaceProject::Clear() {
    std::shared_ptr<const FolderList> old;
    {
        std::lock_guard lock(lock_);
        // The list is swapped out in one step; the old folders are disposed outside the lock, once
        // new readers can no longer get them.
        old = std::exchange(folders_, std::make_shared<const FolderList>());
    }
    for (const auto& folder : old->Items)
        folder->Dispose();
    ForgetAllNodes();
}

std::shared_ptr<const WorkspaceProject::Folder> WorkspaceProject::FolderForDocument(std::u16string_view path,
                                                                                    std::u16string* relative) const {
    std::shared_ptr<const FolderList> current = LoadFolders();
    // The folder added last wins, not the longest path. If "/srv/app/lib" was added after
    // "/srv/app", a file in lib belongs to lib and its relative path starts there; added the other
    // way round, it belongs to "/srv/app".
    for (std::size_t i = current->Items.size(); i-- > 0;)
        if (IsSubPath(current->Items[i]->Uri().ToString(), path, relative))
            return current->Items[i];
    // Cleared when no folder matches, so a caller does not go on with an old value.
    if (relative)
        relative->clear();
    return nullptr;
}

bool WorkspaceProject::HasFolderForDocument(std::u16string_view path, std::u16string* relative) const {
    return FolderForDocument(path, relative) != nullptr;
}

bool WorkspaceProject::HasRemoteFolder() const {
    std::shared_ptr<const FolderList> current = LoadFolders();
    return std::any_of(current->Items.begin(), current->Items.end(), [](const auto& folder) {
        const std::u16string& text = folder->Uri().ToString();
        return text.size() < 7 || !text.starts_with(u"file://");
    });
}

std::vector<WorkspaceProject::ClientUri> WorkspaceProject::Folders() const {
    std::vector<ClientUri> uris;
    // The snapshot is held for the loop: a temporary's list would be freed
    // by a folder change on another thread while it is walked.
    const std::shared_ptr<const FolderList> folders = LoadFolders();
    for (const auto& folder : folders->Items)
        uris.push_back(folder->Uri());
    return uris;
}

std::vector<std::shared_ptr<const nodes::project::IProjectFolder>> WorkspaceProject::WorkspaceFolders() const {
    std::vector<std::shared_ptr<const nodes::project::IProjectFolder>> folders;
    const std::shared_ptr<const FolderList> current = LoadFolders();
    for (const auto& folder : current->Items)
        folders.push_back(folder);
    return folders;
}

void WorkspaceProject::InvalidateEditorConfigFile(std::u16string_view uri, bool created) {
    std::u16string local;
    // Text that has no local path is used as it stands.
    if (!ClientUri(uri).TryGetLocalPath(local))
        local = std::u16string(uri);
    std::u16string backslashed = local;
    std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
    const std::shared_ptr<const FolderList> folders = LoadFolders();
    for (const auto& folder : folders->Items) {
        if (!folder->Conventions())
            continue;
        // Both spellings are invalidated, so it does not matter which separator the cached path
        // was written with.
        folder->Conventions()->InvalidateEditorConfigFile(local, created);
        folder->Conventions()->InvalidateEditorConfigFile(backslashed, created);
    }
}

// --- Files -------------------------------------------------------------------------

bool WorkspaceProject::IsPhpFile(std::u16string_view path) const {
    // The order of the tests is the rule: "php" is accepted whatever the filters say, the four
    // listed types are refused even if a filter names them, and the rest depends on the known
    // extensions. Case is ignored throughout.
    std::u16string extension = PathUtils2::GetExtension(path);
    if (EqualsIgnoreAsciiCase(extension, u"php"))
        return true;
    for (std::u16string_view never : {u"js", u"css", u"json", u"png"})
        if (EqualsIgnoreAsciiCase(extension, never))
            return false;
    std::shared_ptr<const std::vector<std::u16string>> extensions;
    {
        std::lock_guard lock(lock_);
        extensions = extensions_;
    }
    return std::any_of(extensions->begin(), extensions->end(),
                       [&](const std::u16string& known) { return EqualsIgnoreAsciiCase(known, extension); });
}

bool WorkspaceProject::IsIgnoredFileName(std::u16string_view path) const {
    std::u16string relative;
    // Excludes are matched against the path within its folder, so a file that no folder holds
    // cannot be excluded by them.
    if (HasFolderForDocument(path, &relative) && excludes_->Collection.IsExcluded(relative))
        return true;
    std::size_t slash = path.find_last_of(u"/\\");
    std::u16string_view name = slash == path.npos ? path : path.substr(slash + 1);
    // Matches names of 32 digits or lower-case letters followed by four more characters, such as
    // ".php", which makes 36. The last four are not looked at, and one upper-case letter among the
    // first 32 is enough to fail.
    return name.size() == 36 && path.find(u"/storage/framework/views/") != path.npos &&
           std::all_of(name.begin(), name.begin() + 32, IsDigitOrLowerLetter);
}

void WorkspaceProject::AddFileFilter(std::u16string_view pattern) {
    // Only patterns of the form "*.inc" count, which adds "inc"; others are ignored without an
    // error. The list is replaced as a whole, since IsPhpFile walks its snapshot outside the lock.
    if (!pattern.starts_with(u"*."))
        return;
    std::lock_guard lock(lock_);
    auto next = std::make_shared<std::vector<std::u16string>>(*extensions_);
    next->emplace_back(pattern.substr(2));
    extensions_ = std::move(next);
}

std::vector<std::u16string> WorkspaceProject::FileExtensions() const {
    std::lock_guard lock(lock_);
    return *extensions_;
}

void WorkspaceProject::UpdateFile(const ClientUri& uri, bool countsForLoad) {
    if (IsDisposed())
        return;
    // Only queues the file: the read happens later on the read queue, so the node is not there yet
    // when this returns.
    readQueue_->Enqueue(ReadFileQueue::Data{countsForLoad, uri});
}

// Makes sure the document's current unit is stored and returns its node. Null means that nothing
// was stored for it: the project is disposed, a disk text was refused, the file is an archive, or
// there is no tree.
std::shared_ptr<const WorkspaceProject::IFileInfo>
WorkspaceProject::UpdateNode(const std::shared_ptr<PhpTextDocument>& document, std::u16string_view reason) {
    if (!document || IsDisposed())
        return nullptr;
    const std::u16string key = document->Uri().ToString();
    // Tested before the parse, so a disk text that is out of date costs no parsing and publishes
    // no errors.
    if (!document->IsLive() && !AcceptsDiskText(*document))
        return nullptr;
    if (EndsWithIgnoreAsciiCase(key, u".phar"))
        return nullptr;
    document->ParseDirty(reason);
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    if (!unit || !unit->HasTree())
        return nullptr;
    // The parse stored the node when it made this unit; a document parsed
    // before it belonged to the project is stored now.
    std::shared_ptr<const IFileInfo> stored = GetNode(key);
    if (PhpSourceUnit::OfNode(stored.get()) == unit.get())
        return stored;
    // A closed file keeps no unit, so the test above cannot recognise it. Storing it again would
    // raise update events for a text that has not changed.
    if (const ClosedPhpFile* closed = ClosedPhpFile::Of(stored.get()); closed && closed->IsMadeFrom(*unit))
        return stored;
    return StoreUnit(unit, document->IsLive());
}

bool WorkspaceProject::AcceptsDiskText(const PhpTextDocument& document) const {
    const std::u16string key = document.Uri().ToString();
    // An editor's text always wins over a text read from disk. The node is
    // held while its unit is read: a removal may drop it meanwhile.
    const std::shared_ptr<const IFileInfo> current = GetNode(key);
    if (const PhpSourceUnit* unit = PhpSourceUnit::OfNode(current.get())) {
        if (unit->IsLive())
            return false;
        // A later read is stored already: this text is out of date, and so
        // would be the syntax errors its parse publishes.
        if (unit->Stamp().CompareTo(document.Stamp()) > 0)
            return false;
    } else if (const ClosedPhpFile* closed = ClosedPhpFile::Of(current.get())) {
        if (closed->Stamp().CompareTo(document.Stamp()) > 0)
            return false;
    }
    // Covers a document that is open but has no node yet, which the tests above cannot see.
    if (host_.OpenedDocuments()[document.Uri()])
        return false;
    // Read before the file was deleted or its folder removed.
    return !RemovedSince(key, document.Stamp());
}

std::shared_ptr<const WorkspaceProject::IFileInfo>
WorkspaceProject::DocumentParsed(PhpTextDocument& document, const std::shared_ptr<PhpSourceUnit>& unit) {
    // Takes the same path as UpdateNode, so a unit stored straight from a parse passes the same
    // stamp and removal tests.
    return StoreUnit(unit, document.IsLive());
}

// Puts a parsed unit's node into the container, or returns null when it may not go in. Live units
// are stored as they are. Disk units usually become a ClosedPhpFile and are tested against
// removals twice, before and after the store, since a removal can run on another thread at any
// point between.
std::shared_ptr<const WorkspaceProject::IFileInfo>
WorkspaceProject::StoreUnit(const std::shared_ptr<PhpSourceUnit>& unit, bool live) {
    if (!unit || !unit->HasTree() || IsDisposed())
        return nullptr;
    const std::u16string key(unit->FilePath());
    std::shared_ptr<const nodes::GlobalCodeNode> node =
        nodes::GlobalCodeNode::GetNode(std::static_pointer_cast<const syntax::CodeSourceUnit>(unit));
    if (!node)
        return nullptr;
    auto project = std::static_pointer_cast<const nodes::project::IProject>(
        std::static_pointer_cast<const ProjectContainer>(shared_from_this()));
    // A file read from disk keeps its text compressed and no tree: the tree
    // is made again when a declaration of it is asked for. A template keeps
    // its tree, since its projection is made with the document, and so does
    // a unit whose text went already.
    std::shared_ptr<const IFileInfo> stored = node;
    // The three conditions must hold together; otherwise the node with its tree is stored itself.
    if (!live && !unit->Projection() && unit->HasCode())
        stored = ClosedPhpFile::Create(*unit, node, project);
    if (!live && RemovedSince(key, unit->Stamp()))
        return nullptr;
    auto flags =
        live ? nodes::project::ContainerUpdateFlags::ChangedInEditor : nodes::project::ContainerUpdateFlags::None;
    // Kept in a local pointer because the container is given only a view into this text, which
    // must stay valid during the call.
    std::shared_ptr<const std::u16string> code = unit->CodeText();
    // The stamp test and the store are one step under the lock of the
    // node's path; the events that follow, and the caches they update, run
    // outside it, so stores of other files go on meanwhile.
    const auto accept = [&](const IFileInfo* current) {
        // Two reads of one file may finish out of order: the later text stays.
        if (const PhpSourceUnit* existing = PhpSourceUnit::OfNode(current)) {
            // Only a strictly later stamp refuses the new unit. If the stored text was taken at
            // time 5 and this one at time 3, the comparison gives 1 and the stored one stays;
            // equal stamps let the new unit in.
            if (existing != unit.get() && existing->Stamp().CompareTo(unit->Stamp()) > 0)
                return false;
        } else if (const ClosedPhpFile* closed = ClosedPhpFile::Of(current)) {
            if (!closed->IsMadeFrom(*unit) && closed->Stamp().CompareTo(unit->Stamp()) > 0)
                return false;
        }
        // Set once the unit is accepted but before it is stored, so whoever finds the node also
        // finds its project.
        unit->SetProject(project);
        return true;
    };
    try {
        if (!ProjectContainer::UpdateNodeIf(stored, code ? std::u16string_view(*code) : std::u16string_view(), flags,
                                            accept))
            return nullptr;
    } catch (const ObjectDisposedException&) {
        // The project can be disposed after the test at the top; that counts as not stored rather
        // than as an error.
        return nullptr;
    }
    // A removal between the test above and the store: it is noted before it
    // removes, so either it removed this node or it is seen here. A newer
    // text stored meanwhile is left alone.
    if (!live && RemovedSince(key, unit->Stamp())) {
        // Removes the entry only while it is still this very node.
        ProjectContainer::RemoveNodeIf(key, stored.get());
        return nullptr;
    }
    // A file read from disk keeps its tree (while it is held), line table
    // and mapping only.
    if (!live)
        unit->FreeSourceSnapshots();
    return stored;
}

bool WorkspaceProject::RemoveFile(std::u16string_view uri) {
    // Tries the file as a node first and then as an archive; archives are looked up by local path
    // with forward slashes. False means that neither was there.
    if (RemoveNode(uri))
        return true;
    std::u16string path;
    if (!ClientUri(uri).TryGetLocalPath(path))
        return false;
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return phars_->Remove(path);
}

bool WorkspaceProject::RemoveNode(std::u16string_view path) {
    if (path.empty())
        return false;
    const std::u16string key = NodeKey(path);
    // The removal is noted before the node goes. StoreUnit tests the notes after its store, so one
    // of the two sides sees the other; in the reverse order, a late store could leave a deleted
    // file behind.
    NoteRemoval(key, false);
    if (ProjectContainer::RemoveNode(key))
        return true;
    // A file whose text never parsed has diagnostics but no node: they leave
    // with the file all the same.
    errors_.NodeRemoved(key);
    return false;
}

void WorkspaceProject::RemoveNodesWithinDirectory(std::u16string_view uri) {
    phars_->RemoveDirectory(uri);
    const std::u16string key = NodeKey(uri);
    // Noted before the nodes are removed, for the same reason as in RemoveNode. The loop at the
    // end clears diagnostics of files below the folder that have no node.
    NoteRemoval(key, true);
    ProjectContainer::RemoveNodesWithinDirectory(key);
    for (const FileErrors& file : errors_.AllErrors())
        if (IsSubPath(key, file.Path, nullptr))
            errors_.NodeRemoved(file.Path);
}

void WorkspaceProject::ForgetRemovalsIfIdle() {
    // With nothing read or parsed under way, every later text is asked for
    // after the removals noted so far. Tested under the lock, so that a
    // removal noted meanwhile is not forgotten with them.
    std::lock_guard lock(removalsLock_);
    // Both queues must be empty, because a text still waiting in either may have been asked for
    // before a removal and needs its note to be refused.
    if (readQueue_->Pending().Count() != 0 || parseQueue_->Pending().Count() != 0)
        return;
    removedFiles_.clear();
    removedFolders_.clear();
}

void WorkspaceProject::NoteRemoval(std::u16string key, bool folder) {
    static_assert(std::is_same_v<VersionStamp::Clock, Clock>, "stamps and removals share one clock");
    // Called before the lock is taken, as it locks the same mutex, and before the new note is
    // added, so that it cannot clear that one.
    ForgetRemovalsIfIdle();
    const int64_t now = NowTicks();
    std::lock_guard lock(removalsLock_);
    // A file keeps only its latest removal time, whereas folder notes pile up until the next idle
    // moment.
    if (folder)
        removedFolders_.emplace_back(std::move(key), now);
    else
        removedFiles_[std::move(key)] = now;
}

// Tells whether a text with this stamp was taken before its file, or a folder above it, was
// removed. StoreUnit and AcceptsDiskText use it to refuse such texts.
bool WorkspaceProject::RemovedSince(std::u16string_view key, const VersionStamp& stamp) const {
    const int64_t read = Ticks(stamp.Time);
    // A file below a removed folder that no folder holds any more stays out
    // however late it was read: the walk and the reads queued for the folder
    // go on after its removal.
    const bool held = HasFolderForDocument(key);
    // The folder look-up above takes lock_, so it is done before this lock to avoid holding both
    // at once.
    std::lock_guard lock(removalsLock_);
    // With a removal at tick 200, a text read at 150 is refused and one read at 250 is accepted,
    // as the file may have been created again.
    if (auto file = removedFiles_.find(std::u16string(key)); file != removedFiles_.end() && file->second > read)
        return true;
    return std::any_of(removedFolders_.begin(), removedFolders_.end(), [&](const auto& folder) {
        if (folder.first.empty())
            return folder.second > read;
        // For a folder removed at tick 200, a file read at 250 is accepted only if some folder
        // holds it now, for example after the folder was added again; one read at 150 is refused
        // either way.
        return (folder.second > read || !held) && IsSubPath(folder.first, key, nullptr);
    });
}

// Replaces the excludes at once, then brings the stored files into line in the background: files
// no longer excluded are read, and files the walk does not report are removed. The future covers
// the second part.
std::shared_future<void> WorkspaceProject::SetExclude(std::vector<std::u16string> globs) {
    // Applied here, in one step (a reader never sees them half changed): a
    // folder walk that starts after this call, the first one after
    // "initialize" included, already leaves the excluded files out, and of
    // two settings the later one stands.
    excludes_->Collection.Rebuild(globs);
    // The task may start after the project is gone. It touches members only once the weak pointer
    // has given a strong one, which then keeps the project alive until the task ends.
    std::weak_ptr<ProjectContainer> weak = weak_from_this();
    return RunAsync(
        [this, weak](std::stop_token) {
            auto self = weak.lock();
            if (!self || IsDisposed())
                return;
            std::unordered_set<std::u16string> seen;
            try {
                const std::shared_ptr<const FolderList> folders = LoadFolders();
                for (const auto& folder : folders->Items) {
                    std::u16string local;
                    if (!folder->Uri().TryGetLocalPath(local)) {
                        host_.Log(3, u"Remote paths not fully supported yet.");
                        continue;
                    }
                    EnumeratePhpFilesInFolder(
                        local,
                        [&](std::u16string_view file) {
                            ClientUri uri = ClientUri::FromLocalPath(file);
                            // Files that already have a node are not read again, so only newly
                            // included ones cost work.
                            if (!GetNode(uri.ToString()))
                                UpdateFile(uri, true);
                            seen.insert(uri.ToString());
                        },
                        false);
                }
            } catch (const std::exception& failure) {
                Log(true, text::Utf8ToUtf16(failure.what()) + u" at SetExcludedFolders");
                // The set of seen files is incomplete after a failure; going on would remove files
                // that the walk simply had not reached.
                return;
            }
            // A file that is excluded now was not reported by the walk, so its absence from the
            // set is what removes it.
            for (const auto& file : Files())
                if (!seen.contains(std::u16string(file->FilePath().View())))
                    RemoveNode(file->FilePath().View());
            // Files without a node (their text never parsed) keep only diagnostics.
            for (const FileErrors& file : errors_.AllErrors())
                if (!seen.contains(file.Path) && !GetNode(file.Path) && !host_.OpenedDocuments()[ClientUri(file.Path)])
                    errors_.NodeRemoved(file.Path);
        },
        lifetime_);
}

// --- The folder walk ----------------------------------------------------------------

void WorkspaceProject::EnumeratePhpFilesInFolder(std::u16string_view path,
                                                 const std::function<void(std::u16string_view)>& action, bool flag) {
    EnumerateFilesInFolder(
        path,
        [&](std::u16string_view file) {
            // Archives pass too, although "phar" is not among the default extensions; the excludes
            // apply to both kinds.
            if ((IsPhpFile(file) || EndsWithIgnoreAsciiCase(file, u".phar")) && !IsIgnoredFileName(file))
                action(file);
        },
        flag, std::stop_token());
    // Scheduled after the walk has returned, when its files have been handed to the action.
    ScheduleLoadStatusUpdate();
}

FolderEnumerator::Hooks WorkspaceProject::WalkHooks() {
    // The hooks capture the plain project pointer, so a walker built with them must not outlive
    // the project. The Composer collection is held by a shared pointer, and its two hooks stay
    // empty when Composer nodes are off.
    FolderEnumerator::Hooks hooks;
    hooks.IsDisposed = [this] { return IsDisposed(); };
    // Composer's packages take their folders (they are indexed as packages).
    if (std::shared_ptr<nodes::project::ComposerNodesCollection> composer =
            EnableComposerNodes() ? ComposerNodes() : nullptr) {
        hooks.ComposerTryHandle = [composer](std::u16string_view folder, bool take) {
            return composer->TryHandle(folder, take);
        };
        hooks.IsComposerCachePath = [](std::u16string_view folder) {
            return nodes::project::ComposerNodesCollection::IsComposerCachePath(folder);
        };
    }
    hooks.IsIgnoredFileName = [this](std::u16string_view folder) { return IsIgnoredFileName(folder); };
    hooks.LogError = [this](std::u16string_view text) { Log(true, text); };
    return hooks;
}

void WorkspaceProject::EnumerateFilesInFolder(std::u16string_view path,
                                              const std::function<void(std::u16string_view)>& action, bool flag,
                                              std::stop_token token) {
    FolderEnumerator walker(fileSystem_, WalkHooks());
    // One set of visited folders serves the whole walk, so the lease has to stay in scope until
    // the walk returns.
    FolderEnumerator::VisitedLease visited = FolderEnumerator::RentVisitedSet();
    walker.EnumerateFilesInFolder(path, action, flag, *visited, std::move(token));
}

nodes::project::FileSequence WorkspaceProject::EnumerateFiles(const std::u16string& extension) {
    // Both "php" and ".php" give the pattern "*.php"; an empty extension gives "*", which asks for
    // all files.
    std::u16string suffix = extension.empty() || extension.front() == u'.' ? extension : u"." + extension;
    std::vector<std::u16string> files;
    EnumerateFiles([&](const std::u16string& file) { files.push_back(file); }, std::nullopt, u"*" + suffix, nullptr,
                   std::stop_token());
    return nodes::project::FileSequence::FromList(std::move(files));
}

void WorkspaceProject::EnumerateFiles(const FileAction& fileAction, const std::optional<std::u16string>& startFolder,
                                      const std::u16string& pattern, const FileFilter& filter,
                                      std::stop_token cancellation) {
    if (!fileAction)
        return;
    FolderEnumerator walker(fileSystem_, WalkHooks());
    // With a restricting path only the first folder that contains it is
    // walked, from that path.
    std::vector<std::u16string> starts;
    const std::shared_ptr<const FolderList> folders = LoadFolders();
    for (const auto& folder : folders->Items) {
        if (!startFolder) {
            starts.push_back(folder->Uri().ToString());
        } else if (IsSubPath(folder->Uri().ToString(), *startFolder, nullptr)) {
            // For "/srv/app/src" below the folder "/srv/app", only src is walked. Stopping at the
            // first match keeps nested folders from reporting its files twice. A start outside
            // every folder leaves the list empty.
            starts.push_back(*startFolder);
            break;
        }
    }
    std::function<bool(std::u16string_view)> predicate;
    // Without a filter the predicate stays empty. It refers to the caller's filter instead of
    // copying it, so it must not be kept beyond this call.
    if (filter)
        predicate = [&filter](std::u16string_view path) { return filter(std::u16string(path)); };
    walker.EnumerateFiles(
        starts, [&](std::u16string_view file) { fileAction(std::u16string(file)); }, pattern, predicate,
        std::move(cancellation));
}

// --- Archives ------------------------------------------------------------------------

void WorkspaceProject::AddPharArchive(std::u16string_view path, std::span<const uint8_t> bytes) {
    std::u16string local(path);
    // When no archive can be made of the bytes, the collection is left unchanged, including an
    // earlier archive of the same path.
    if (auto project = PharProject::TryCreate(local, bytes))
        phars_->AddOrUpdate(std::move(project));
}

std::shared_ptr<PharProject> WorkspaceProject::GetPharProject(std::u16string_view path) const {
    return phars_->TryGetPhar(path);
}

std::shared_ptr<const nodes::project::IPharProject> WorkspaceProject::GetPharFile(std::u16string_view path) const {
    // The project's own archives win over those of its references, which are set up only when the
    // first look-up fails.
    if (auto own = GetPharProject(path))
        return own;
    EnsureReferences();
    // Not every provider has archives, hence the cast; the first one that knows the path answers.
    for (const auto& provider : ReferenceProviders())
        if (const auto* phars = dynamic_cast<const nodes::project::IProjectWithPharFiles*>(provider.get()))
            if (auto phar = phars->GetPharFile(path))
                return phar;
    return nullptr;
}

} // namespace quorvale::php::languageserver

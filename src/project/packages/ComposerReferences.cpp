/*
 * Keeps the installed packages of each composer node and indexes them in one background job per
 * node. A node event drops the old node's entry and adds one for the new node; the job then loads
 * cached stubs, waits until composer is quiet, parses the other packages, stores their stubs and
 * merges what has content into one library. References gathers what answers at that moment, and
 * the change event tells listeners to ask again. One lock guards the list of entries, and each
 * entry has its own for its packages, merged library and job future. Disposal signals the jobs
 * without waiting for them.
 */
#include "project/packages/ComposerReferences.h"

#include "library/nodes/LibraryNodeFromContent.h"
#include "library/provider/LibraryNodesProvider.h"
#include "library/serialization/SerializableModelExtensions.h"
#include "library/stubs/RemoteStubCacheApi.h"
#include "project/composer/ComposerNodesCollection.h"
#include "project/composer/ComposerReferencesSetup.h"
#include "project/container/ProjectContainer.h"
#include "project/packages/ComposerJobs.h"
#include "project/packages/ComposerPackageFolder.h"
#include "project/packages/ComposerPackageProject.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/PathUtils.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace quorvale::php::nodes::project::packages {

namespace {

using controlflow::PathUtils;
using Clock = std::chrono::system_clock;

std::u16string Text(std::string_view utf8) {
    return text::Utf8ToUtf16(utf8);
}

/// `inner` is `outer` or lies inside it.
bool Contains(std::u16string_view outer, std::u16string_view inner) {
    std::u16string relative;
    return PathUtils::IsSubPath(outer, inner, relative, text::StringComparison::Ordinal);
}

/// Puts `prefix` before a file address stored relative to the package folder.
void PrefixUri(std::optional<std::u16string>& uri, std::u16string_view prefix) {
    // With the prefix "acme/log", "src/Log.php" becomes "acme/log/src/Log.php". An unset or empty
    // address, or one that begins with "#", stays as it is.
    if (uri && !uri->empty() && uri->front() != u'#')
        *uri = std::u16string(prefix) + u"/" + *uri;
}

} // namespace

// --- ComposerNodeReferences ------------------------------------------------------

ComposerNodeReferences::ComposerNodeReferences(PackageList packages) : packages_(std::move(packages)) {
    // Until TryAddComposerNode stores the future of a real job, JobCompletion hands out one that
    // is already done, so waiting on a set without a job returns at once.
    std::promise<void> none;
    none.set_value();
    job_ = none.get_future().share();
}

ComposerNodeReferences::~ComposerNodeReferences() {
    stop_.request_stop();
}

// Returns a copy, so callers can walk the packages without the lock while Merge or Dispose
// replaces the list. A package in the copy may be disposed meanwhile.
ComposerNodeReferences::PackageList ComposerNodeReferences::Packages() const {
    std::lock_guard lock(lock_);
    return packages_;
}

std::shared_ptr<const library::LibraryNodeFromContent> ComposerNodeReferences::CachedNode() const {
    std::lock_guard lock(lock_);
    return cachedNode_;
}

// The packages come first, then the merged library. Merge replaces both under this same lock, so a
// caller gets the state from before a merge or from after it, not a mixture.
ReferenceList ComposerNodeReferences::AllNodes() const {
    std::lock_guard lock(lock_);
    ReferenceList nodes(packages_.begin(), packages_.end());
    if (cachedReference_)
        nodes.push_back(cachedReference_);
    return nodes;
}

bool ComposerNodeReferences::IsEmpty() const {
    std::lock_guard lock(lock_);
    return !cachedNode_ && packages_.empty();
}

void ComposerNodeReferences::OnVendorFileChanged(const VendorFileChangeEventArgs& args) {
    const std::u16string path = PathUtils::TrimFileScheme(args.PathOrUri);
    for (const auto& package : Packages()) {
        std::u16string relative;
        if (PathUtils::IsSubPath(package->FullPath(), path, relative, text::StringComparison::OrdinalIgnoreCase)) {
            package->OnFileChanged(path);
            // The first package whose folder contains the file takes the change, and later ones
            // are not asked. A file that lies in none of the folders is dropped.
            return;
        }
    }
}

// Replaces the packages that have stub content by a single library and returns how many went into
// it. The others stay in the list and go on answering for themselves: of three packages, one
// without content, two are merged, the result is 2 and one package remains beside the library.
int ComposerNodeReferences::Merge(std::u16string name, std::u16string_view vendorFolder,
                                  const tables::ITables* tables) {
    PackageList kept;
    std::vector<std::shared_ptr<const library::LibraryNodeContent>> contents;
    for (const auto& package : Packages()) {
        // Held here across the Dispose below, which drops the package's own content.
        std::shared_ptr<const library::LibraryNodeContent> content = package->Content();
        if (!content) {
            kept.push_back(package);
            continue;
        }
        package->Dispose();
        std::u16string relative;
        if (PathUtils::IsSubPath(vendorFolder, package->FullPath(), relative,
                                 text::StringComparison::OrdinalIgnoreCase)) {
            // For the vendor folder "/app/vendor" and a package in "/app/vendor/acme/log" the
            // prefix is "acme/log". Leading separators go so that the joined addresses stay
            // relative. A package outside the vendor folder skips this and keeps its addresses.
            std::u16string_view prefix = PathUtils::TrimSlash(relative);
            while (!prefix.empty() && (prefix.front() == u'/' || prefix.front() == u'\\'))
                prefix.remove_prefix(1);
            if (!prefix.empty()) {
                // Addresses relative to the package folder become relative to the vendor folder.
                auto moved = std::make_shared<library::LibraryNodeContent>(*content);
                if (moved->Types)
                    for (auto& type : *moved->Types) {
                        library::serialization::SerializableModelExtensions::PrefixModelUri(type, prefix);
                        PrefixUri(type.Uri, prefix);
                    }
                if (moved->Functions)
                    for (auto& function : *moved->Functions)
                        PrefixUri(function.Uri, prefix);
                if (moved->Constants)
                    for (auto& constant : *moved->Constants)
                        PrefixUri(constant.Uri, prefix);
                content = std::move(moved);
            }
        }
        contents.push_back(std::move(content));
    }
    // Without content there is nothing to replace: the package list and any library from an
    // earlier merge stay in place.
    if (contents.empty())
        return 0;
    auto merged = library::LibraryNodesProvider::Instance().Merge(contents, std::move(name), vendorFolder, tables);
    // Taken after the library is built, so lookups wait for the swap and not for the merge.
    std::lock_guard lock(lock_);
    cachedNode_ = merged;
    cachedReference_ = merged ? merged->AsReference() : nullptr;
    packages_ = std::move(kept);
    return static_cast<int>(contents.size());
}

std::shared_future<void> ComposerNodeReferences::JobCompletion() const {
    std::lock_guard lock(lock_);
    return job_;
}

bool ComposerNodeReferences::Sleep(std::chrono::milliseconds duration) {
    std::unique_lock lock(sleepLock_);
    // The predicate is constantly false, so a spurious wake-up goes back to waiting and the wait
    // ends by timeout or by a stop request. The result tells the two apart: true after the full
    // time, false once a stop was requested.
    wake_.wait_for(lock, stop_.get_token(), duration, [] { return false; });
    return !stop_.stop_requested();
}

void ComposerNodeReferences::Dispose() {
    if (disposed_.exchange(true, std::memory_order_acq_rel))
        return;
    // Wakes the job if it is in Sleep. Nothing waits for the job here; it notices the disposed
    // flag at its next check.
    stop_.request_stop();
    PackageList packages;
    {
        std::lock_guard lock(lock_);
        // The list is moved out first, so the packages are disposed without holding the lock.
        packages.swap(packages_);
    }
    for (const auto& package : packages)
        package->Dispose();
}

// --- ComposerReferences -----------------------------------------------------------

/// What one background job holds: it outlives the references' disposal.
struct ComposerReferences::Job {
    std::shared_ptr<ComposerReferences> Self;
    std::shared_ptr<containers::ProjectContainer> Project;
    std::shared_ptr<ComposerNode> Node;
    std::shared_ptr<ComposerNodeReferences> References;
    std::function<void()> Release;
    // Stopped when the server shuts down.
    std::stop_token Thread;
};

std::shared_ptr<ComposerReferences>
ComposerReferences::Create(const std::shared_ptr<containers::ProjectContainer>& project,
                           std::shared_ptr<ComposerNodesCollection> composerNodes) {
    // The object needs a shared owner before any node is added: the handlers take a weak pointer
    // to it and TryAddComposerNode calls shared_from_this, neither of which works inside the
    // constructor. Without a node collection the result has no entries and no subscriptions.
    auto references = std::make_shared<ComposerReferences>(Token{}, project, composerNodes);
    if (!composerNodes)
        return references;
    // The handlers hold a weak pointer, so being subscribed does not keep the references alive.
    std::weak_ptr<ComposerReferences> weak = references;
    references->nodeChangedToken_ = composerNodes->OnComposerNodeChanged().Add(
        [weak](ComposerNodesCollection&, const ComposerNodeChangeEventArgs& args) {
            if (auto self = weak.lock())
                self->OnComposerNodeChanged(args);
        });
    references->vendorFileToken_ = composerNodes->OnVendorFileChanged().Add(
        [weak](ComposerNodesCollection&, const VendorFileChangeEventArgs& args) {
            if (auto self = weak.lock())
                self->OnVendorFileChanged(args);
        });
    // The walk comes after the subscriptions, so a node that appears in between is not missed.
    // Passing the node as both old and new removes an entry that a handler may already have made
    // for it and then adds it afresh.
    for (const auto& node : *composerNodes->Nodes())
        references->OnComposerNodeChanged(ComposerNodeChangeEventArgs{node, node});
    return references;
}

ComposerReferences::ComposerReferences(Token, const std::shared_ptr<containers::ProjectContainer>& project,
                                       std::shared_ptr<ComposerNodesCollection> composerNodes)
    : composerNodes_(std::move(composerNodes)) {
    if (!project)
        throw ArgumentNullException("project");
    project_ = project;
}

// A running job owns this object through Job::Self, so the destructor cannot run before the job
// lets go. Ending a job early takes an explicit Dispose.
ComposerReferences::~ComposerReferences() {
    Dispose();
}

ReferenceList ComposerReferences::References() const {
    // Works on a snapshot, so the lock on the entries is already released when each entry takes
    // its own.
    std::vector<std::shared_ptr<ComposerNodeReferences>> all = AllNodeReferences();
    ReferenceList references;
    for (const auto& entry : all) {
        ReferenceList nodes = entry->AllNodes();
        references.insert(references.end(), nodes.begin(), nodes.end());
    }
    return references;
}

std::shared_ptr<ComposerNodeReferences> ComposerReferences::NodeReferences(const ComposerNode& node) const {
    std::lock_guard lock(lock_);
    // Nodes are matched by identity: two node objects for the same path count as different
    // entries.
    for (const Entry& entry : entries_)
        if (entry.Node.get() == &node)
            return entry.References;
    return nullptr;
}

std::vector<std::shared_ptr<ComposerNodeReferences>> ComposerReferences::AllNodeReferences() const {
    std::lock_guard lock(lock_);
    std::vector<std::shared_ptr<ComposerNodeReferences>> all;
    for (const Entry& entry : entries_)
        all.push_back(entry.References);
    return all;
}

// The message is dropped when the project is gone or has no logger.
void ComposerReferences::Log(bool isError, const std::u16string& message) const {
    auto project = project_.lock();
    if (!project)
        return;
    if (auto logger = project->Logger())
        logger->Log(isError, message);
}

void ComposerReferences::OnComposerNodeChanged(const ComposerNodeChangeEventArgs& args) {
    const bool removed = TryRemoveComposerNode(args.OldNode);
    bool added = false;
    auto& counter = containers::IndexingCounter::Instance();
    // Held while the packages are created. TryAddComposerNode takes the job's own count before
    // this one is given back, so the counter does not fall to zero between the two.
    counter.Increment();
    try {
        added = TryAddComposerNode(args.NewNode);
    } catch (...) {
        counter.Decrement();
        throw;
    }
    counter.Decrement();
    if (removed || added)
        FireChanged();
}

bool ComposerReferences::TryRemoveComposerNode(const std::shared_ptr<ComposerNode>& node) {
    if (!node)
        return false;
    std::shared_ptr<ComposerNodeReferences> references;
    {
        std::lock_guard lock(lock_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->Node == node) {
                // Moved out under the lock and disposed after it, because disposal goes through
                // each package of the node.
                references = std::move(it->References);
                entries_.erase(it);
                break;
            }
        }
    }
    if (!references)
        return false;
    references->Dispose();
    return true;
}

// True means that an entry was added, even one without packages, so the caller raises the change
// event. A node without installed.json data, a disposed set or a vanished project adds nothing.
bool ComposerReferences::TryAddComposerNode(const std::shared_ptr<ComposerNode>& node) {
    if (!node || !node->Installed() || IsDisposed())
        return false;
    auto project = project_.lock();
    if (!project)
        return false;
    auto references = std::make_shared<ComposerNodeReferences>(CreatePackages(project, node));
    {
        std::lock_guard lock(lock_);
        // A node that already has an entry keeps it. The packages just built for the second one
        // are disposed, and no job starts for them.
        for (const Entry& entry : entries_) {
            if (entry.Node == node) {
                references->Dispose();
                return false;
            }
        }
        entries_.push_back(Entry{node, references});
    }
    // An entry without packages leaves the job nothing to load, parse or merge, so none is
    // started.
    if (references->IsEmpty())
        return true;

    auto& counter = containers::IndexingCounter::Instance();
    counter.Increment();
    // Shared by the copies of Release, so the count goes down once however often Release is
    // called: RunJob calls it after the parsing, and the end of the job calls it again for the
    // paths on which RunJob returned earlier.
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto job = std::make_shared<Job>();
    job->Self = shared_from_this();
    job->Project = project;
    job->Node = node;
    job->References = references;
    job->Release = [released] {
        if (!released->exchange(true, std::memory_order_acq_rel))
            containers::IndexingCounter::Instance().Decrement();
    };
    auto done = std::make_shared<std::promise<void>>();
    {
        // Replaces the finished future from the constructor before the job starts, so whoever asks
        // from here on waits for the real end.
        std::lock_guard lock(references->lock_);
        references->job_ = done->get_future().share();
    }
    try {
        ComposerJobs::Instance().Start([job, done](std::stop_token stop) mutable {
            {
                // Everything the job holds is let go before it reports its end.
                std::shared_ptr<Job> held = std::move(job);
                held->Thread = stop;
                // A shutdown ends the job's sleeps and its remote check.
                std::stop_callback wake(stop, [references = held->References] { references->stop_.request_stop(); });
                // An exception stops here so that the release of the count and the completion of
                // the promise below still happen.
                try {
                    held->Self->RunJob(*held);
                } catch (const std::exception& error) {
                    held->Self->Log(true, u"Processing packages errored: " + Text(error.what()) + u" at the merge");
                }
                held->Release();
            }
            done->set_value();
        });
    } catch (...) {
        // No job will run to give the count back, so it is returned here before the error goes on.
        job->Release();
        throw;
    }
    return true;
}

ComposerNodeReferences::PackageList
ComposerReferences::CreatePackages(const std::shared_ptr<containers::ProjectContainer>& project,
                                   const std::shared_ptr<ComposerNode>& node) const {
    ComposerNodeReferences::PackageList packages;
    packages.reserve(64);
    // The caller has checked that Installed is set; this line relies on it.
    const ComposerJsonModel& installed = *node->Installed();
    const std::u16string projectDir(project->ProjectDir().View());
    for (const auto* list : {&installed.Packages, &installed.PackagesDev}) {
        if (!*list)
            continue;
        for (const PackageModel& model : **list) {
            const std::u16string_view name = model.Name.IsNull() ? std::u16string_view() : model.Name.View();
            // A missing name and one made of blanks are treated alike: the package is skipped
            // without a message.
            if (name.find_first_not_of(u" \t\r\n") == std::u16string_view::npos)
                continue;
            std::u16string path;
            try {
                path = ComposerPackageProject::ResolveFullPackagePath(*node, model);
            } catch (const ArgumentException&) {
                // A path that cannot be resolved costs this one package, not the rest of the list.
                continue;
            }
            // The name is cut at its first slash: "acme/log" gives the vendor "acme" and the
            // package "log". A name without a slash has an empty vendor and is the package as a
            // whole.
            const std::size_t slash = name.find(u'/');
            const std::u16string_view vendor =
                slash == std::u16string_view::npos ? std::u16string_view() : name.substr(0, slash);
            const std::u16string_view package = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
            std::u16string target;
            if (PathUtils::TryResolveLinkTarget(path, target))
                continue;
            if (ComposerNodesCollection::IsPackageIgnored(vendor, package))
                continue;
            if (!ComposerNodesCollection::IsInstallPathIgnored(*project, node->VendorPath().View(), path))
                continue;
            // A folder holding the file system, the vendor folder or the project itself would
            // walk far more than a package.
            if (path == u"/" || Contains(path, node->VendorPath().View()) ||
                (!projectDir.empty() && Contains(path, projectDir))) {
                // With the vendor folder at "/app/vendor", a package whose path resolves to "/app"
                // ends here. The paths are compared with their case, and a folder equal to the
                // vendor folder or the project counts as holding it.
                Log(false, u"Package " + std::u16string(name) + u" is not indexed: its folder '" + path +
                               u"' holds the vendor folder or the project.");
                continue;
            }
            packages.push_back(std::make_shared<ComposerPackageProject>(project, node, &model));
        }
    }
    return packages;
}

void ComposerReferences::FireChanged() {
    if (IsDisposed() || changed_.Empty())
        return;
    // Kept in a local so that the raw pointer in the event stays valid while the handlers run; it
    // is null when the project is gone.
    auto project = project_.lock();
    try {
        changed_.Raise(ReferencesChangedEventArgs{project.get()});
    } catch (const std::exception& error) {
        // A failing handler is logged and goes no further, so it cannot break off the job or the
        // node change that raised the event.
        Log(true, u"Updating references error: " + Text(error.what()));
    }
}

void ComposerReferences::OnVendorFileChanged(const VendorFileChangeEventArgs& args) {
    if (auto references = args.Node ? NodeReferences(*args.Node) : nullptr)
        references->OnVendorFileChanged(args);
}

// Asked between steps and between packages. Disposal of the whole set, of this node's references
// or of the node itself, or a server shutdown, each suffices to end the job.
bool ComposerReferences::Stopped(const Job& job) const {
    return IsDisposed() || job.References->IsDisposed() || job.Node->IsDisposed() || job.Thread.stop_requested();
}

// Runs the stages in order: cached stubs, quiet period, parsing, storing stubs, merge. An
// exception in a stage is logged and the later ones still get their turn, so packages that did
// load are merged even when others failed.
void ComposerReferences::RunJob(Job& job) {
    if (job.Node->IsDisposed())
        return;
    try {
        InitializeFromCacheFast(job);
    } catch (const std::exception& error) {
        Log(true, u"Processing packages from cache errored: " + Text(error.what()));
    }
    // False means that the job was stopped during the wait, so neither parsing nor merging
    // follows.
    if (!CooldownAndReady(job))
        return;
    bool more = false;
    try {
        more = BackgroundInitialize(job);
    } catch (const std::exception& error) {
        Log(true, u"Processing packages errored: " + Text(error.what()) + u" at the parsing of the packages");
    }
    // Indexing counts as finished here. The waiting for file changes and the caching that follow
    // can take long and are not counted.
    job.Release();
    if (more) {
        try {
            WaitForChangesAndCache(job);
        } catch (const std::exception& error) {
            Log(true, u"Processing packages errored: " + Text(error.what()) + u" at the caching of the packages");
        }
    }
    // Reached directly when each package came from the cache. The merge changes which objects
    // answer, hence the second change event after the one that follows the parsing.
    if (!Stopped(job)) {
        job.References->Merge(std::u16string(job.Node->Path().View()), job.Node->VendorPath().View(),
                              job.Project->Tables().get());
        FireChanged();
    }
}

int ComposerReferences::InitializeFromCacheFast(Job& job) {
    auto& provider = library::LibraryNodesProvider::Instance();
    int total = 0;
    // Runs at most twice. The first pass reads the local cache and collects the cacheable packages
    // it did not find; the second, made when the remote check brought no answer, ends at the test
    // of the pass number whatever it finds.
    for (int pass = 0;; ++pass) {
        std::vector<std::shared_ptr<ComposerPackageProject>> toCheck;
        const auto start = std::chrono::steady_clock::now();
        int loaded = 0;
        for (const auto& package : job.References->Packages()) {
            if (Stopped(job))
                break;
            if (package->TryGetComposerPackageFromCache(provider)) {
                ++loaded;
                ++total;
            } else if (package->IsCacheableVersion()) {
                // Versions that are not cacheable are left out, so they are not part of the remote
                // check.
                toCheck.push_back(package);
            }
        }
        if (loaded != 0 && !job.Node->IsDisposed())
            Log(false, u"Loaded " + Text(std::to_string(loaded)) + u" package(s) from cache in " +
                           FormatElapsed(std::chrono::steady_clock::now() - start) + u".");
        // Nothing leaves the machine unless the switch is on and a service is configured.
        if (pass != 0 || !ComposerReferencesSetup::OnlineCacheEnabled() || toCheck.empty() || job.Node->IsDisposed() ||
            library::RemoteStubCacheApi::BaseAddress().empty())
            return total;
        std::vector<library::StubId> ids;
        for (const auto& package : toCheck)
            ids.push_back(package->AsStubId());
        auto answer = provider.CheckAsync(u"packages", std::move(ids), job.References->stop_.get_token()).get();
        if (answer)
            return total;
        // No list came (the service answered null): read the local cache once more.
    }
}

bool ComposerReferences::CooldownAndReady(Job& job) {
    for (;;) {
        if (Stopped(job))
            return false;
        // Each new change moves this time forward and so restarts the wait. With a cooldown of 5
        // seconds and a change 3 seconds ago the test below fails and the job sleeps for one poll
        // interval. Without a node collection the time is the clock's epoch, which lies far enough
        // back to pass.
        const Clock::time_point last = composerNodes_ ? composerNodes_->LastChangeUtc() : Clock::time_point();
        if (last + ComposerReferencesSetup::Cooldown() <= Clock::now())
            return true;
        if (!job.References->Sleep(ComposerReferencesSetup::CooldownPoll()))
            return false;
    }
}

// Returns true when at least one package was not answered by a cached stub, which sends the job on
// to WaitForChangesAndCache.
bool ComposerReferences::BackgroundInitialize(Job& job) {
    const auto start = std::chrono::steady_clock::now();
    Log(false, u"Processing packages in " + std::u16string(job.Node->Path().View()) + u" ...");
    const auto packages = job.References->Packages();
    PackagesByName byName;
    for (const auto& package : packages) {
        // Keys ignore case, so "Acme/Log" and "acme/log" collide. The exception leaves before any
        // file is read; RunJob logs it, skips the caching stage and goes on to the merge.
        if (!byName.emplace(ComposerPackageProject::NameKey(package->Name()), package).second)
            throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                        text::Utf16ToUtf8(package->Name()));
    }
    auto& provider = library::LibraryNodesProvider::Instance();
    bool allCached = true;
    for (const auto& package : packages) {
        if (Stopped(job))
            break;
        // A failure is confined to its package and the loop goes on. The file system error is
        // caught first because it derives from std::exception; it is logged as a note, other
        // exceptions as errors.
        try {
            package->ReadFiles(provider, byName);
        } catch (const std::filesystem::filesystem_error& error) {
            Log(false, u"Note, while reading composer packages, the following error occured: " + Text(error.what()));
        } catch (const std::exception& error) {
            Log(true, Text(error.what()));
        }
        // Asked after a failed read too, so a package that could not be read and is not cached
        // still leads to the caching stage.
        allCached = allCached && package->IsCached();
    }
    if (!Stopped(job)) {
        FireChanged();
        Log(false, u"Processing done in " + FormatElapsed(std::chrono::steady_clock::now() - start) + u".");
    } else {
        Log(false, u"Processing cancelled.");
    }
    return !allCached;
}

// Waits until the parsed packages have settled, then makes and stores their stubs. Storing earlier
// could put a half-written package into the cache.
void ComposerReferences::WaitForChangesAndCache(Job& job) {
    while (CooldownAndReady(job)) {
        bool pending = false;
        for (const auto& package : job.References->Packages()) {
            if (Stopped(job))
                break;
            if (package->IsCached())
                continue;
            // Applying changes counts as pending, so at least one more round follows it. Otherwise
            // the age of the last change decides: with a settle time of 10 seconds, a change 4
            // seconds ago keeps the loop going.
            if (package->UpdateDirtyFiles() ||
                package->LastFileChangeUtc() + ComposerReferencesSetup::Settle() > Clock::now())
                pending = true;
        }
        if (!pending)
            break;
        // False means a stop was requested, so nothing is stored.
        if (!job.References->Sleep(ComposerReferencesSetup::SettlePoll()))
            return;
    }
    auto& provider = library::LibraryNodesProvider::Instance();
    for (const auto& package : job.References->Packages()) {
        if (Stopped(job))
            return;
        // False when the package yields no content, for instance because its version is not
        // cacheable; it is passed over here and stays a package of its own in the merge.
        if (!package->TrySerializeAstToContentModel() || job.Node->IsDisposed())
            continue;
        // The local pointer keeps the content alive during the store, even if the package is
        // disposed on another thread meanwhile.
        if (auto content = package->Content()) {
            Log(false, u"Storing package " + package->Name() + u"@" + std::u16string(package->Model().Version.View()) +
                           u" cache ...");
            provider.TryCacheStub(package->AsStubId(), content.get());
        }
    }
}

void ComposerReferences::Dispose() {
    if (disposed_.exchange(true, std::memory_order_acq_rel))
        return;
    // Listeners and subscriptions go before the entries, so disposing the packages below raises no
    // change event.
    changed_.Clear();
    if (composerNodes_) {
        composerNodes_->OnComposerNodeChanged().Remove(nodeChangedToken_);
        composerNodes_->OnVendorFileChanged().Remove(vendorFileToken_);
    }
    std::vector<Entry> entries;
    {
        std::lock_guard lock(lock_);
        // Emptied under the lock and disposed outside it; a job still running finds its references
        // disposed and stops at its next check.
        entries.swap(entries_);
    }
    for (const Entry& entry : entries)
        entry.References->Dispose();
}

// Formats as days, hours, minutes, seconds and a fraction in units of 100 nanoseconds, leaving out
// days and fraction when they are zero. 1.5 seconds are 15000000 units and give
// "00:00:01.5000000"; 90061 seconds give "1.01:01:01".
std::u16string ComposerReferences::FormatElapsed(std::chrono::nanoseconds elapsed) {
    // A negative time would put minus signs into the fields, so it counts as zero.
    if (elapsed.count() < 0)
        elapsed = std::chrono::nanoseconds(0);
    const long long ticks = elapsed.count() / 100;
    const long long perSecond = 10000000;
    const long long seconds = ticks / perSecond;
    const long long fraction = ticks % perSecond;
    const long long days = seconds / 86400;
    char buffer[64];
    int n = 0;
    if (days != 0)
        n = std::snprintf(buffer, sizeof buffer, "%lld.", days);
    // Writes behind the days when there are any: n is the length so far, and the size passed
    // shrinks by it.
    n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), "%02lld:%02lld:%02lld",
                       (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
    if (fraction != 0)
        std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), ".%07lld", fraction);
    return Text(buffer);
}

std::shared_ptr<ComposerReferences>
ComposerReferencesProvider::GetReferences(const std::shared_ptr<containers::ProjectContainer>& project) {
    // A null project and a project without composer nodes both give null. Otherwise each call
    // creates a new set with its own subscriptions and jobs, so the caller should keep the result
    // rather than ask again.
    std::shared_ptr<ComposerNodesCollection> composerNodes = project ? project->ComposerNodes() : nullptr;
    if (!composerNodes)
        return nullptr;
    return ComposerReferences::Create(project, std::move(composerNodes));
}

} // namespace quorvale::php::nodes::project::packages

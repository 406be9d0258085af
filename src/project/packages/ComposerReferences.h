// The installed composer packages of a project as its references: one set of
// package projects per installed.json, indexed in the background and merged
// into one library per installed.json once their stubs exist.
//
// Each installed.json gets one background job on a thread of its own (it
// sleeps while it waits for quiet) that loads packages from the stub cache,
// parses the others, writes their stubs after they have been quiet for
// `ComposerReferencesSetup::Settle` and merges what has stubs. Disposal
// requests the job's stop and never waits for it (a disposal may come from
// the job's own thread); the job holds what it uses. The threads belong to
// `ComposerJobs`, which the server stops and joins at shutdown. The
// process-wide `IndexingCounter` counts the jobs whose parsing is pending.
#pragma once

#include "project/composer/ComposerNode.h"
#include "project/composer/ComposerNodeChangeEventArgs.h"
#include "project/composer/VendorFileChangeEventArgs.h"
#include "text/EventSource.h"
#include "types/nodes/ProjectInterfaces.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvale::php::library {
class LibraryNodeFromContent;
class LibraryNodesProvider;
} // namespace quorvale::php::library

namespace quorvale::php::nodes::project {
class ComposerNodesCollection;
}

namespace quorvale::php::nodes::project::containers {
class ProjectContainer;
}

namespace quorvale::php::nodes::project::packages {

class ComposerPackageProject;

/// The packages of one installed.json and, once merged, the library over
/// their stubs.
class ComposerNodeReferences {
public:
    using PackageList = std::vector<std::shared_ptr<ComposerPackageProject>>;

    explicit ComposerNodeReferences(PackageList packages);
    ~ComposerNodeReferences();

    PackageList Packages() const;
    /// The merged library, or null.
    std::shared_ptr<const library::LibraryNodeFromContent> CachedNode() const;
    /// The packages, then the merged library when there is one.
    ReferenceList AllNodes() const;
    bool IsEmpty() const;

    /// Hands the change to the first package whose folder holds the file.
    void OnVendorFileChanged(const VendorFileChangeEventArgs& args);
    /// Merges the packages that have stub content into one library located at
    /// `vendorFolder` (replacing an earlier one) and disposes them; the others
    /// stay. Answers the number merged.
    int Merge(std::u16string name, std::u16string_view vendorFolder, const tables::ITables* tables);

    /// Completes when the background job has ended; at once when none ran.
    std::shared_future<void> JobCompletion() const;

    /// Disposes every package, leaves no packages and stops the job.
    void Dispose();
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }

private:
    friend class ComposerReferences;

    /// Sleeps for `duration` unless stopped; false when stopped.
    bool Sleep(std::chrono::milliseconds duration);

    mutable std::mutex lock_;
    PackageList packages_;
    std::shared_ptr<const library::LibraryNodeFromContent> cachedNode_;
    std::shared_ptr<const IReference> cachedReference_;
    std::shared_future<void> job_;
    std::atomic<bool> disposed_{false};

    std::stop_source stop_;
    std::mutex sleepLock_;
    std::condition_variable_any wake_;
};

class ComposerReferences final : public IProjectReferences, public std::enable_shared_from_this<ComposerReferences> {
    struct Token {};

public:
    /// A null project fails with an argument-null error naming "project".
    /// Follows the collection's events (when there is one) and takes the
    /// installed.json files it already knows.
    static std::shared_ptr<ComposerReferences> Create(const std::shared_ptr<containers::ProjectContainer>& project,
                                                      std::shared_ptr<ComposerNodesCollection> composerNodes);
    ComposerReferences(Token, const std::shared_ptr<containers::ProjectContainer>& project,
                       std::shared_ptr<ComposerNodesCollection> composerNodes);
    ~ComposerReferences() override;

    /// For each installed.json in the order it came: its packages, then its
    /// merged library.
    ReferenceList References() const override;
    utils::EventSource<const ReferencesChangedEventArgs&>& ReferencesChanged() const override { return changed_; }

    /// The references of one installed.json, or null.
    std::shared_ptr<ComposerNodeReferences> NodeReferences(const ComposerNode& node) const;
    std::vector<std::shared_ptr<ComposerNodeReferences>> AllNodeReferences() const;

    void OnComposerNodeChanged(const ComposerNodeChangeEventArgs& args);
    void OnVendorFileChanged(const VendorFileChangeEventArgs& args);

    /// Drops the handlers, stops following the collection, disposes every
    /// installed.json's references. Later calls do nothing.
    void Dispose();
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }

    /// "d.hh:mm:ss.fffffff": the days only when there are any, the fraction
    /// (in 100 ns units) only when it is not zero.
    static std::u16string FormatElapsed(std::chrono::nanoseconds elapsed);

private:
    struct Entry {
        std::shared_ptr<ComposerNode> Node;
        std::shared_ptr<ComposerNodeReferences> References;
    };
    struct Job;

    bool TryRemoveComposerNode(const std::shared_ptr<ComposerNode>& node);
    bool TryAddComposerNode(const std::shared_ptr<ComposerNode>& node);
    ComposerNodeReferences::PackageList CreatePackages(const std::shared_ptr<containers::ProjectContainer>& project,
                                                       const std::shared_ptr<ComposerNode>& node) const;
    void FireChanged();
    void Log(bool isError, const std::u16string& message) const;
    bool Stopped(const Job& job) const;

    // The steps of the background job.
    void RunJob(Job& job);
    int InitializeFromCacheFast(Job& job);
    bool CooldownAndReady(Job& job);
    bool BackgroundInitialize(Job& job);
    void WaitForChangesAndCache(Job& job);

    std::weak_ptr<containers::ProjectContainer> project_;
    std::shared_ptr<ComposerNodesCollection> composerNodes_;
    uint64_t nodeChangedToken_ = 0;
    uint64_t vendorFileToken_ = 0;

    mutable std::mutex lock_;
    std::vector<Entry> entries_;
    mutable utils::EventSource<const ReferencesChangedEventArgs&> changed_;
    std::atomic<bool> disposed_{false};
};

/// Makes a project's composer references.
class ComposerReferencesProvider {
public:
    ComposerReferencesProvider() = delete;
    /// Null for a null project or one without a composer collection
    /// (`ProjectContainer::ComposerNodes`).
    static std::shared_ptr<ComposerReferences>
    GetReferences(const std::shared_ptr<containers::ProjectContainer>& project);
};

} // namespace quorvale::php::nodes::project::packages

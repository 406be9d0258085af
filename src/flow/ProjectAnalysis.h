// The analysis of one project's files: each file's routines in a fixed
// order, its declaration checks and its validation, with the suppression
// comments applied, handed to the project's driver; and the background
// re-analysis of the whole project when a file's declarations change.
//
// Threads: `AnalyseNode` holds the file node's own mutex for the whole file,
// so one file is never analysed twice at once; on-demand analyses of single
// routines never take it (they rely on each routine's in-progress status).
// The event handlers run on the thread that changed the project. The timer
// is a thread of its own; it and the handlers reach this object through the
// container, never by holding it.
#pragma once

#include "flow/AnalysisChain.h"
#include "flow/AnalysisClock.h"
#include "flow/ErrorAnalysisSettings.h"
#include "flow/NodeFootPrint.h"
#include "flow/SuppressionComments.h"
#include "project/container/FilePathComparer.h"
#include "project/tables/ProjectAnalysis.h"
#include "types/errors/IErrorsHandler.h"
#include "types/nodes/ProjectAnalysisDriver.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quorvale::php::nodes {
class GlobalCodeNode;
}

namespace quorvale::php::controlflow::analysis {

class RoutineAnalysis;

class ProjectAnalysis final : public nodes::project::containers::ProjectAnalysis,
                              public errors::IErrorsHandler,
                              public IErrorSettingsSource {
public:
    using IFileInfo = nodes::project::IFileInfo;
    using ProjectContainer = nodes::project::containers::ProjectContainer;

    /// The first re-analysis after a declaration change waits this long,
    /// then tries again this often until the user is idle.
    static constexpr std::chrono::seconds FirstDue{3};
    static constexpr std::chrono::seconds Period{5};

    /// Subscribes to the project's node and environment events.
    explicit ProjectAnalysis(ProjectContainer& project);
    ~ProjectAnalysis() override;

    /// The project's analysis when it is this kind; else null.
    static ProjectAnalysis* Of(const ProjectContainer& project);
    /// Makes every container's analysis of this kind from now on.
    static void InstallFactory();

    /// The project itself when it implements the driver, else the empty one.
    nodes::project::IProjectAnalysisDriver& Driver() const;

    /// Analyses the file under its node's mutex and hands the diagnostics to
    /// the driver; nothing when the node was replaced or the project closed
    /// meanwhile.
    void AnalyseNode(const std::shared_ptr<const IFileInfo>& node) override;

    /// The routine's table after analysing it on `chain` when needed.
    std::shared_ptr<const ILocalsTable> EnsureRoutineAnalysed(const std::shared_ptr<const IRoutine>& routine,
                                                              const AnalysisChain& chain);

    ErrorAnalysisSettings GetErrorAnalysisSettings(const syntax::SourceUnit* unit) const;
    bool ReportUnknown(const syntax::SourceUnit* unit) const;
    ErrorAnalysisSettings SettingsFor(const IRoutine& routine) const override;

    /// Keeps the routine's diagnostics on its element, with the flags they
    /// were made under.
    void HandleErrors(const IRoutine& routine, std::span<const errors::CommonError> errors) override;
    static std::shared_ptr<const std::vector<errors::CommonError>> GetErrors(const syntax::ast::LangElement* element);

    /// Marks the project dirty and, unless a timer runs already, starts one:
    /// due after `FirstDue`, then every `Period`; the last call decides
    /// whether vendor files are included.
    void ReanalyseAll(bool includeVendor) override;
    /// Queues every file (vendor files only when asked for) when the project
    /// is dirty; false when it was not.
    bool EnqueueDirty();
    /// Files below the root in a first folder named "vendor", "node_modules",
    /// "wp-includes" or "wp-admin" (any case; either separator).
    bool IsVendorFile(std::u16string_view path) const;

    /// Forgets that the file's routines are analysed: the next analysis of
    /// the file, or a caller's on-demand one, analyses them again.
    static void ForgetRoutines(const nodes::GlobalCodeNode& tree);

    /// How many files were queued again because a dynamic property they had
    /// read grew afterwards.
    std::size_t StaleReaderRuns() const noexcept { return staleReaderRuns_.load(std::memory_order_relaxed); }

    /// How many file analyses started again after meeting a cycle of waits
    /// with another thread (for tests).
    std::size_t BackOffs() const noexcept { return backOffs_.load(std::memory_order_relaxed); }

    /// Whether a timer is running (for tests).
    bool HasTimer() const;
    /// The clock the timer waits by (tests give a manual one before the first
    /// re-analysis).
    void SetClock(std::shared_ptr<AnalysisClock> clock);

    /// Stops the timer and any file analysis, unsubscribes from the project
    /// and disposes the tables. Later calls do nothing.
    void Dispose() override;

private:
    class Timer;
    struct FileRun;

    void AnalyseNodeNoLock(const std::shared_ptr<const IFileInfo>& node, const nodes::GlobalCodeNode& tree);
    void AnalyseNodeOnce(const std::shared_ptr<const IFileInfo>& node, const nodes::GlobalCodeNode& tree,
                         bool backsOff);
    void OnNodeUpdated(const nodes::project::NodeUpdatedEventArgs& e);
    void OnNodeRemoved(const nodes::project::NodeRemovedEventArgs& e);
    /// The files read a dynamic property before its type grew: their
    /// routines are forgotten and the files queued as changed ones are.
    void OnStaleReaders(const std::vector<std::u16string>& files);
    /// The timer's turn: true when it took the timer away (the timer ends).
    bool OnTimer();
    std::shared_ptr<std::mutex> AcquireMonitor(const IFileInfo* node);
    void ReleaseMonitor(const IFileInfo* node);

    ProjectContainer& project_;
    std::atomic<bool> disposed_{false};
    std::stop_source closing_;
    // The file analyses under way: `Dispose` waits for them, so that none
    // publishes after it returned.
    std::mutex runningLock_;
    std::condition_variable runningDone_;
    int32_t running_ = 0;
    std::atomic<int32_t> dirty_{0};
    std::atomic<std::size_t> backOffs_{0};
    std::atomic<std::size_t> staleReaderRuns_{0};
    std::atomic<int32_t> includeVendor_{0};

    uint64_t updatedToken_ = 0;
    uint64_t removedToken_ = 0;
    uint64_t environmentToken_ = 0;

    mutable std::mutex footprintLock_;
    std::unordered_map<std::u16string, NodeFootPrint::Parts, nodes::project::FilePathComparer::HashFn,
                       nodes::project::FilePathComparer::EqualFn>
        footprints_;

    mutable std::mutex timerLock_;
    std::unique_ptr<Timer> timer_;
    std::shared_ptr<AnalysisClock> clock_;

    struct Monitor {
        std::shared_ptr<std::mutex> Lock;
        std::size_t Users = 0;
    };
    std::mutex monitorsLock_;
    std::unordered_map<const IFileInfo*, Monitor> monitors_;
};

} // namespace quorvale::php::controlflow::analysis

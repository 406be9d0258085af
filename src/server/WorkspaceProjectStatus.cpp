// The workspace project: analysis scope and queueing, load status, the tasks
// other features await, references, services and the log.
#include "flow/ProjectAnalysis.h"
#include "flow/validation/UnusedAliasAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TreeCache.h"
#include "project/packages/ComposerReferences.h"
#include "server/WorkspaceProject.h"
#include "server/documents/ClosedPhpFile.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "server/manual/PhpManualCollection.h"
#include "server/manual/PhpManualReferences.h"
#include "server/phar/PharReferences.h"
#include "server/workspace/AnalysisQueue.h"
#include "server/workspace/HintsWorker.h"
#include "server/workspace/ParseQueue.h"
#include "server/workspace/ReadFileQueue.h"
#include "server/workspace/UnusedFunctionsTask.h"
#include "services/PathUtils2.h"
#include "text/Utf.h"
#include "types/errors/Err.h"

#include <malloc.h>

#include <future>
#include <thread>
#include <utility>

namespace quorvale::php::languageserver {

namespace {

using ErrorList = std::vector<php::controlflow::analysis::errors::CommonError>;

bool IsLiveUnit(const syntax::SourceUnit* unit) {
    const auto* source = dynamic_cast<const PhpSourceUnit*>(unit);
    return source && source->IsLive();
}

// Waits for the counter's next zero; false when the project was disposed
// meanwhile.
bool AwaitZero(WorkspaceProject& project, WorkspaceProject::Counter& counter) {
    for (;;) {
        if (project.IsDisposed())
            return false;
        auto task = counter.AwaitZero();
        if (task.Wait(std::chrono::milliseconds(200)))
            return !task.IsCanceled();
    }
}

} // namespace

// --- Analysis scope and queueing -------------------------------------------------

bool WorkspaceProject::ShowAnalysisErrors(int32_t scope, const IFileInfo* node) const {
    if (const ClosedPhpFile* closed = ClosedPhpFile::Of(node))
        return ShowAnalysisErrors(scope, closed->FilePath().View(), false);
    const PhpSourceUnit* unit = PhpSourceUnit::OfNode(node);
    return unit && ShowAnalysisErrors(scope, unit->FilePath(), IsLiveUnit(unit));
}

bool WorkspaceProject::ShowAnalysisErrors(int32_t scope, std::u16string_view path, bool live) const {
    if (scope == 0)
        return false;
    if (scope == 1 && !live)
        return false;
    if (quorvale::languageserver::utils::PathUtils2::IsMetadataUri(path))
        return false;
    if (live || !HasComposerPackages())
        return true;
    auto composer = ComposerNodes();
    text::SharedString installed;
    text::SharedString vendor;
    std::u16string local;
    if (!quorvale::languageserver::textdocument::ClientUri(path).TryGetLocalPath(local))
        return true;
    return !composer || !composer->IsVendorFile(local, installed, vendor);
}

void WorkspaceProject::SetProblemsAnalysisScope(int32_t scope) {
    if (scope_.exchange(scope, std::memory_order_acq_rel) == scope)
        return;
    if (scope != 2) {
        auto empty = std::make_shared<const ErrorList>();
        for (const auto& file : Files()) {
            if (!file || ShowAnalysisErrors(scope, file.get()))
                continue;
            // A file kept without its tree needs none to lose its lists.
            if (ClosedPhpFile::Of(file.get())) {
                errors_.RemoveAnalysisErrors(file->FilePath().View());
                continue;
            }
            const PhpSourceUnit* unit = PhpSourceUnit::OfNode(file.get());
            if (!unit)
                continue;
            std::shared_ptr<const syntax::SourceUnit> shared(file, unit);
            errors_.UpdateErrors(empty, FileErrors::AnalysisErrors, shared, IsLiveUnit(unit));
        }
    }
    ReanalyseAll(true);
}

void WorkspaceProject::EnqueueNode(const std::shared_ptr<const IFileInfo>& node) {
    busyUntil_.store(Ticks(Clock::now() + BusyDelay), std::memory_order_release);
    if (!node || IsDisposed())
        return;
    if (!ShowAnalysisErrors(ProblemsAnalysisScope(), node.get()))
        UpdateAnalysisErrors(node, nullptr);
    else if (IsEditedInEditor(*node))
        // The user waits for it after the typing pause. A list that comes
        // after a later edit is held back by the publisher until that edit's
        // parse. (The analysis of a text as opened follows the publish of
        // its syntax errors: gathered with its burst, it does not cross the
        // client's first edit made in answer to that publish.)
        analysisQueue_->EnqueueAtOnce(node);
    else
        analysisQueue_->Enqueue(node);
}

void WorkspaceProject::EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>& nodes) {
    EnqueueNodes(nodes, true);
}

void WorkspaceProject::EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>& nodes, bool filter) {
    busyUntil_.store(Ticks(Clock::now() + BusyDelay), std::memory_order_release);
    const int32_t scope = ProblemsAnalysisScope();
    if (scope == 0 || IsDisposed())
        return;
    std::vector<std::shared_ptr<const IFileInfo>> shown;
    for (const auto& node : nodes)
        if (node && (!filter || ShowAnalysisErrors(scope, node.get())))
            shown.push_back(node);
    if (!shown.empty())
        analysisQueue_->EnqueueRange(std::move(shown));
}

void WorkspaceProject::EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>& nodes, int32_t) {
    EnqueueNodes(nodes, true);
}

void WorkspaceProject::EnqueueOpenedDocuments() {
    const int32_t scope = ProblemsAnalysisScope();
    host_.OpenedDocuments().ForEachDocument([&](const auto& document) {
        std::shared_ptr<const IFileInfo> node = GetNode(document->Uri().ToString());
        if (node && ShowAnalysisErrors(scope, node.get()))
            analysisQueue_->Enqueue(node);
    });
}

void WorkspaceProject::ReanalyseAll(bool force) {
    if (auto* analysis = php::controlflow::analysis::ProjectAnalysis::Of(*this)) {
        analysis->ReanalyseAll(force);
        return;
    }
    EnqueueNodes(Files(), true);
}

void WorkspaceProject::AnalyseNode(const std::shared_ptr<const IFileInfo>& node) {
    if (!node || IsDisposed())
        return;
    if (auto* analysis = php::controlflow::analysis::ProjectAnalysis::Of(*this)) {
        struct Settle {
            WorkspaceProject& Owner;
            const nodes::project::containers::ProjectTablesWithReferences& View;
            ~Settle() {
                Owner.analysesInStretch_.fetch_add(1, std::memory_order_acq_rel);
                // Within a stretch the graphs keep the trees they met, and
                // with them their routines' results for the next files,
                // unless they grew too large. What they held is spread over
                // every worker's heap, and the workers' next allocations
                // take little of it back: the freed pages go back at once.
                if (View.DropGraphsPast(Owner.classGraphBound_.load(std::memory_order_relaxed))) {
                    Owner.analysesSettled_.store(true, std::memory_order_release);
                    Owner.host_.RequestPeriodicStep();
                }
            }
        } settle{*this, *analysis->View()};
        analysis->AnalyseNode(node);
        return;
    }
    // Without the flow analysis a file's analysis finds nothing.
    UpdateAnalysisErrors(node, std::make_shared<const ErrorList>());
}

void WorkspaceProject::AnalysesEnded() {
    // An editor's file alone frees little, and the requests that follow its
    // analysis walk the same graph; a load's or a bulk re-analysis' stretch
    // met most classes, and their trees, and its temporaries spread over
    // every worker's heap, which malloc keeps until asked.
    if (analysesInStretch_.exchange(0, std::memory_order_acq_rel) < SettledStretch || IsDisposed())
        return;
    if (auto* analysis = php::controlflow::analysis::ProjectAnalysis::Of(*this))
        // A file analysis that starts meanwhile keeps the graph it took; the
        // next one makes a new graph.
        analysis->View()->DropGraphs();
    nodes::TreeCache::Instance().Shrink(nodes::TreeCache::IdleBudget);
    analysesSettled_.store(true, std::memory_order_release);
    host_.RequestPeriodicStep();
}

void WorkspaceProject::UpdateAnalysisErrors(const std::shared_ptr<const IFileInfo>& node,
                                            std::span<const php::controlflow::analysis::errors::CommonError> errors) {
    if (!node || IsDisposed())
        return;
    auto all = std::make_shared<ErrorList>(errors.begin(), errors.end());
    std::vector<php::controlflow::analysis::errors::CommonError> unused = CheckUnusedUse(*node);
    all->insert(all->end(), std::make_move_iterator(unused.begin()), std::make_move_iterator(unused.end()));
    UpdateAnalysisErrors(node, std::shared_ptr<const ErrorList>(std::move(all)));
    // An open file's private members are checked on a worker of their own,
    // since the check waits for the reference counters.
    if (const PhpSourceUnit* unit = PhpSourceUnit::OfNode(node.get()); unit && unit->IsLive())
        if (std::shared_ptr<PhpTextDocument> document = unit->Document()) {
            HintsWorker::Start(workers_, *this, document, node);
            UnusedFunctionsTask::Start(workers_, std::move(document), node);
        }
}

std::vector<php::controlflow::analysis::errors::CommonError>
WorkspaceProject::CheckUnusedUse(const IFileInfo& node) const {
    const auto* tree = dynamic_cast<const nodes::GlobalCodeNode*>(&node);
    if (!tree || !IsLiveUnit(tree->Root().ContainingSourceUnit()))
        return {};
    nodes::validation::UnusedAliasAnalysis aliases;
    aliases.VisitGlobalCode(const_cast<syntax::ast::GlobalCode&>(tree->Root()));
    std::vector<php::controlflow::analysis::errors::CommonError> errors;
    errors.reserve(aliases.Result().size());
    for (const syntax::Span span : aliases.Result())
        errors.emplace_back(php::controlflow::analysis::errors::Err::UnusedUse(), span);
    return errors;
}

void WorkspaceProject::UpdateAnalysisErrors(const std::shared_ptr<const IFileInfo>& node,
                                            std::shared_ptr<const ErrorList> errors) {
    if (const ClosedPhpFile* closed = ClosedPhpFile::Of(node.get())) {
        // Lists to show keep only the line map of the text they were found in.
        if (!errors || errors->empty()) {
            errors_.RemoveAnalysisErrors(closed->FilePath().View());
            return;
        }
        errors_.UpdateClosedAnalysisErrors(std::move(errors), closed->FilePath().View(), closed->LineMap());
        return;
    }
    const PhpSourceUnit* unit = PhpSourceUnit::OfNode(node.get());
    if (!unit)
        return;
    std::shared_ptr<const syntax::SourceUnit> shared(node, unit);
    const bool live = IsLiveUnit(unit);
    // The editor waits for an open file's analysis after each edit: a list
    // that shows something new is published at once, not at the periodic
    // step's next turn. (An empty list after an empty one shows nothing new.)
    const bool shows = live && ((errors && !errors->empty()) ||
                                errors_.Get(unit->FilePath()).Snapshots[FileErrors::AnalysisErrors].HasErrors());
    errors_.UpdateAnalysisErrors(errors ? std::move(errors) : std::make_shared<const ErrorList>(), shared, live);
    if (shows)
        host_.RequestPeriodicStep();
}

void WorkspaceProject::RetireLater(std::vector<std::shared_ptr<const void>> replaced, int32_t textLength) {
    {
        std::lock_guard lock(retiredLock_);
        for (auto& held : replaced)
            if (held)
                retired_.push_back(std::move(held));
        if (retiredText_.Add(textLength))
            retiredLarge_ = true;
    }
    host_.RequestPeriodicStep();
}

bool WorkspaceProject::ReleaseRetired() {
    std::vector<std::shared_ptr<const void>> retired;
    bool large = false;
    {
        std::lock_guard lock(retiredLock_);
        retired.swap(retired_);
        large = std::exchange(retiredLarge_, false);
    }
    large = analysesSettled_.exchange(false, std::memory_order_acq_rel) || large;
    // Freed outside the lock: a large tree takes a while.
    retired.clear();
    return large;
}

int32_t WorkspaceProject::WarningFlags(const syntax::SourceUnit* unit) const {
    int32_t flags = IsLoadPending() ? 0x0A : 0x2B;
    if (IsLoadPending() || HasRemoteFolder() || Folders().empty())
        flags &= ~0x01;
    if (IsLiveUnit(unit))
        flags |= 0x40;
    return flags;
}

bool WorkspaceProject::IsOpenedInEditor(const IFileInfo& node) const {
    return IsLiveUnit(PhpSourceUnit::OfNode(&node));
}

bool WorkspaceProject::IsEditedInEditor(const IFileInfo& node) const {
    const PhpSourceUnit* unit = PhpSourceUnit::OfNode(&node);
    const std::shared_ptr<PhpTextDocument> document = unit ? unit->Document() : nullptr;
    return document && document->IsLive() && document->IsEdited();
}

bool WorkspaceProject::IsUserIdle() const {
    return NowTicks() >= busyUntil_.load(std::memory_order_acquire) && analysisQueue_->Count() < 8 && !IsLoadPending();
}

// --- Load status -----------------------------------------------------------------------

int32_t WorkspaceProject::PendingLoadCount() const {
    return parseQueue_->LoadCount() + readQueue_->LoadCount() + folderCounter_.Count();
}

bool WorkspaceProject::IsLoadPending() const {
    return PendingLoadCount() > 0 ||
           (EnableComposerNodes() && nodes::project::containers::IndexingCounter::Instance().Count() > 0);
}

void WorkspaceProject::ScheduleLoadStatusUpdate() {
    if (IsDisposed())
        return;
    const bool pending = IsLoadPending();
    if (pending)
        loadRunning_.store(true, std::memory_order_release);
    if (pending || !loadRunning_.exchange(false, std::memory_order_acq_rel)) {
        // Statuses in the middle of a load, and those of an analysis backlog,
        // come at most once a second.
        int64_t none = 0;
        loadStatusDue_.compare_exchange_strong(none, Ticks(Clock::now() + std::chrono::seconds(1)),
                                               std::memory_order_acq_rel);
        return;
    }
    // The status that ends a load goes out at once: the editor waits for it.
    const int64_t now = NowTicks();
    int64_t due = loadStatusDue_.load(std::memory_order_acquire);
    while ((due == 0 || due > now) &&
           !loadStatusDue_.compare_exchange_weak(due, now, std::memory_order_acq_rel, std::memory_order_acquire)) {
    }
    host_.RequestPeriodicStep();
}

WorkspaceProject::LoadStatusParams WorkspaceProject::LastLoadStatus() const {
    std::lock_guard lock(lock_);
    return lastStatus_;
}

void WorkspaceProject::FireLoadStatusUpdate() {
    LoadStatusParams status;
    status.IsLoadPending = IsLoadPending();
    status.PendingAnalysis = static_cast<int32_t>(analysisQueue_->Count());
    status.PendingParse = PendingLoadCount();
    status.TotalFiles = static_cast<int32_t>(NodeCount()) + status.PendingParse;
    bool loaded;
    {
        std::lock_guard lock(lock_);
        loaded = lastStatus_.IsLoadPending && !status.IsLoadPending;
        lastStatus_ = status;
    }
    loadStatusUpdate_.Raise(*this, status);
    // A load frees the parsers' temporaries and the texts read in every
    // thread's heap; malloc keeps those pages until asked. Once per load,
    // after its status went out.
    if (loaded)
        malloc_trim(0);
}

void WorkspaceProject::DoEvents() {
    if (IsDisposed())
        return;
    int64_t due = loadStatusDue_.load(std::memory_order_acquire);
    if (due == 0) {
        LoadStatusParams last = LastLoadStatus();
        if (IsLoadPending() != last.IsLoadPending || last.PendingAnalysis > 100 || analysisQueue_->Count() > 100) {
            loadState_.store(2, std::memory_order_release);
            ScheduleLoadStatusUpdate();
            due = loadStatusDue_.load(std::memory_order_acquire);
        }
    }
    if (due != 0 && NowTicks() >= due && loadStatusDue_.compare_exchange_strong(due, 0, std::memory_order_acq_rel))
        FireLoadStatusUpdate();
    ForgetRemovalsIfIdle();
    CheckIfUpdateCompleted();
}

void WorkspaceProject::CheckIfUpdateCompleted() {
    if (PendingLoadCount() + (IsLoadPending() ? 1 : 0) > 0) {
        updateCompletedAt_.store(Ticks(Clock::now() + std::chrono::seconds(1)), std::memory_order_release);
        return;
    }
    int64_t at = updateCompletedAt_.load(std::memory_order_acquire);
    if (at != 0 && NowTicks() >= at && updateCompletedAt_.compare_exchange_strong(at, 0, std::memory_order_acq_rel))
        UpdateCompleted().Raise(*this);
}

void WorkspaceProject::OnUpdateCompleted() {
    // Other files changed, so the open documents' reference counts no longer
    // hold, nor perhaps what the hints show of other files' declarations.
    host_.OpenedDocuments().ForEachDocument([](const auto& document) {
        if (auto* php = dynamic_cast<PhpTextDocument*>(document.get()))
            php->DisposeReferencesCounter();
    });
    if (&host_.RootProject() == this) {
        host_.RequestCodeLensRefresh();
        host_.RequestInlayHintRefresh();
    }
    int32_t full = 2;
    if (loadState_.compare_exchange_strong(full, 1, std::memory_order_acq_rel))
        ReanalyseAll(false);
    else
        EnqueueOpenedDocuments();
}

std::shared_future<void> WorkspaceProject::IndexingCompletedTask() {
    std::weak_ptr<ProjectContainer> weak = weak_from_this();
    return std::async(std::launch::async,
                      [weak] {
                          auto self = std::static_pointer_cast<WorkspaceProject>(weak.lock());
                          if (!self)
                              return;
                          self->EnsureReferences();
                          // Twice: a parse may queue reads (an archive) after
                          // the first zero of the read queue.
                          for (int round = 0; round < 2; ++round)
                              if (!AwaitZero(*self, self->folderCounter_) ||
                                  !AwaitZero(*self, self->readQueue_->Pending()) ||
                                  !AwaitZero(*self, self->parseQueue_->Pending()))
                                  return;
                          auto composer = self->ComposerNodesIndexingTask();
                          while (!self->IsDisposed() &&
                                 composer.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
                          }
                      })
        .share();
}

std::shared_future<void> WorkspaceProject::AnalysisCompletedTask() {
    std::weak_ptr<ProjectContainer> weak = weak_from_this();
    std::shared_future<void> indexing = IndexingCompletedTask();
    return std::async(std::launch::async,
                      [weak, indexing] {
                          indexing.wait();
                          auto self = std::static_pointer_cast<WorkspaceProject>(weak.lock());
                          if (!self)
                              return;
                          AwaitZero(*self, self->analysisQueue_->Pending());
                      })
        .share();
}

// --- References, services, log -------------------------------------------------------------

std::vector<std::shared_ptr<nodes::project::IProjectReferences>> WorkspaceProject::ResolveReferences() const {
    auto* self = const_cast<WorkspaceProject*>(this);
    std::vector<std::shared_ptr<nodes::project::IProjectReferences>> references;
    references.push_back(std::make_shared<PhpManualReferences>(*self, PhpManualCollection::Instance()));
    references.push_back(std::make_shared<PharReferences>(self));
    references.push_back(AdditionalReferencesProvider());
    if (auto composer = nodes::project::packages::ComposerReferencesProvider::GetReferences(
            std::const_pointer_cast<ProjectContainer>(shared_from_this())))
        references.push_back(std::move(composer));
    return references;
}

std::shared_ptr<nodes::project::IProjectFolderContentService> WorkspaceProject::ContentService() const {
    if (IsDisposed())
        return nullptr;
    auto self =
        std::static_pointer_cast<WorkspaceProject>(std::const_pointer_cast<ProjectContainer>(shared_from_this()));
    return std::shared_ptr<nodes::project::IProjectFolderContentService>(self, self.get());
}

std::shared_ptr<const nodes::project::IProjectLogger> WorkspaceProject::Logger() const {
    auto self = std::static_pointer_cast<const WorkspaceProject>(shared_from_this());
    return std::shared_ptr<const nodes::project::IProjectLogger>(self, self.get());
}

void WorkspaceProject::Log(bool isError, std::u16string_view text) const {
    host_.Log(isError ? 1 : 0, text);
}

void WorkspaceProject::ReportException(const std::exception& failure) {
    host_.ReportException(failure);
}

} // namespace quorvale::php::languageserver

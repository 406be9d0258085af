#include "flow/ProjectAnalysis.h"

#include "flow/FlowAnalysis.h"
#include "flow/NodeFootPrint.h"
#include "flow/RoutineAnalysis.h"
#include "flow/RoutineErrors.h"
#include "flow/RoutineWaits.h"
#include "flow/validation/AnalysisDriverFactory.h"
#include "flow/validation/BasePhpAnalysis.h"
#include "flow/validation/TypeAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/LazyFileNode.h"
#include "nodes/ProjectExtension.h"
#include "nodes/RoutineFactory.h"
#include "nodes/SemanticSourceUnit.h"
#include "nodes/TypeNode.h"
#include "parser/CodeSourceUnit.h"
#include "project/tables/ProjectTables.h"
#include "support/ClientUri.h"
#include "syntax/Name.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "types/errors/CommonErrorSink.h"

#include <array>
#include <utility>

namespace quorvale::php::controlflow::analysis {

using nodes::project::ContainerUpdateFlags;
using nodes::project::FilePathComparer;
using syntax::ast::FunctionDecl;
using syntax::ast::LambdaFunctionExpr;
using syntax::ast::MethodDecl;
using syntax::ast::PropertyDecl;
using syntax::ast::TypeDecl;

namespace {

/// The declarations of a file in source order, nested ones included.
class FileDeclarations final : public syntax::TreeVisitor {
public:
    std::vector<FunctionDecl*> Functions;
    std::vector<TypeDecl*> Types;
    std::vector<LambdaFunctionExpr*> Closures;

    void VisitElement(syntax::ast::LangElement* element) override {
        if (auto* function = dynamic_cast<FunctionDecl*>(element))
            Functions.push_back(function);
        else if (auto* type = dynamic_cast<TypeDecl*>(element))
            Types.push_back(type);
        else if (auto* closure = dynamic_cast<LambdaFunctionExpr*>(element))
            Closures.push_back(closure);
        syntax::TreeVisitor::VisitElement(element);
    }
};

/// The tree a file node holds now; null when none is held (its routines'
/// results went with the last one).
std::shared_ptr<const nodes::GlobalCodeNode> HeldTree(const std::shared_ptr<const nodes::project::IFileInfo>& node) {
    if (const auto* lazy = dynamic_cast<const nodes::LazyFileNode*>(node.get()))
        return lazy->TryGetTree();
    return NodeFootPrint::TreeOf(node);
}

nodes::project::containers::DynamicPropertySet*
DynamicPropertiesOf(nodes::project::containers::ProjectContainer& project) {
    auto* tables = dynamic_cast<nodes::project::containers::ProjectTables*>(project.OwnTables());
    return tables ? &tables->DynamicProperties() : nullptr;
}

bool IsConstructor(const MethodDecl& method) {
    return method.Name() == syntax::Name::SpecialMethodNames::Construct();
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c | 0x20) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

/// A URI's local path; any other text is taken as a path already.
std::u16string LocalPath(std::u16string_view path) {
    if (path.find(u"://") == std::u16string_view::npos)
        return std::u16string(path);
    std::u16string local;
    if (quorvale::languageserver::textdocument::ClientUri(path).TryGetLocalPath(local))
        return local;
    return {};
}

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

/// Whether `path` is `root` or lies below it, compared as the file system does.
bool StartsWithFolder(std::u16string_view path, std::u16string_view root) {
    while (!root.empty() && IsSeparator(root.back()))
        root.remove_suffix(1);
    if (path.size() < root.size() || !FilePathComparer::Equals(path.substr(0, root.size()), root))
        return false;
    return path.size() == root.size() || IsSeparator(path[root.size()]) || root.empty();
}

} // namespace

// --- The re-analysis timer -----------------------------------------------------------

/// A thread that waits on its stop token for the first due time, then for
/// each period, and gives the project's analysis its turn. It reaches the
/// analysis through the container, and ends when the container is gone.
class ProjectAnalysis::Timer {
public:
    Timer(std::weak_ptr<const ProjectContainer> project, std::shared_ptr<AnalysisClock> clock)
        : thread_([project = std::move(project), clock = std::move(clock)](std::stop_token stop) {
              AnalysisClock::TimePoint due = clock->Now() + FirstDue;
              while (clock->WaitUntil(stop, due)) {
                  const std::shared_ptr<const ProjectContainer> owner = project.lock();
                  ProjectAnalysis* analysis = owner ? Of(*owner) : nullptr;
                  if (!analysis || analysis->disposed_.load(std::memory_order_acquire))
                      return;
                  if (analysis->OnTimer())
                      return;
                  due += Period;
              }
          }) {}

    ~Timer() { Stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    /// Ends the thread; from the thread itself (the timer taking itself away,
    /// or the last holder of the container) it is let go instead of joined.
    void Stop() {
        thread_.request_stop();
        if (!thread_.joinable())
            return;
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }

private:
    std::jthread thread_;
};

// --- Construction and disposal --------------------------------------------------------

ProjectAnalysis::ProjectAnalysis(ProjectContainer& project)
    : nodes::project::containers::ProjectAnalysis(project), project_(project), clock_(AnalysisClock::Steady()) {
    // The handlers find this analysis through the container that raises the
    // event: none of them keeps the analysis.
    ProjectContainer* owner = &project;
    updatedToken_ = project.NodeUpdated().Add([owner](const nodes::project::NodeUpdatedEventArgs& e) {
        if (ProjectAnalysis* analysis = Of(*owner))
            analysis->OnNodeUpdated(e);
    });
    removedToken_ = project.NodeRemoved().Add([owner](const nodes::project::NodeRemovedEventArgs& e) {
        if (ProjectAnalysis* analysis = Of(*owner))
            analysis->OnNodeRemoved(e);
    });
    environmentToken_ = project.EnvironmentChanged().Add([owner](const auto&) {
        if (ProjectAnalysis* analysis = Of(*owner))
            analysis->ReanalyseAll(true);
    });
    // The set belongs to the container's tables: the listener lives no longer.
    if (auto* dynamic = DynamicPropertiesOf(project))
        dynamic->SetStaleReadersListener([owner](const std::vector<std::u16string>& files) {
            if (ProjectAnalysis* analysis = Of(*owner))
                analysis->OnStaleReaders(files);
        });
}

ProjectAnalysis::~ProjectAnalysis() {
    Dispose();
}

ProjectAnalysis* ProjectAnalysis::Of(const ProjectContainer& project) {
    return dynamic_cast<ProjectAnalysis*>(project.Analysis());
}

void ProjectAnalysis::InstallFactory() {
    ProjectContainer::SetAnalysisFactory(
        [](ProjectContainer& project) -> std::unique_ptr<nodes::project::containers::IProjectAnalysis> {
            return std::make_unique<ProjectAnalysis>(project);
        });
}

void ProjectAnalysis::Dispose() {
    {
        std::lock_guard lock(runningLock_);
        if (disposed_.exchange(true, std::memory_order_acq_rel))
            return;
    }
    closing_.request_stop();
    {
        // The analyses under way stop at their next routine.
        std::unique_lock lock(runningLock_);
        runningDone_.wait(lock, [&] { return running_ == 0; });
    }
    // Later events would reach an analysis that has nothing left to work with.
    project_.NodeUpdated().Remove(updatedToken_);
    project_.NodeRemoved().Remove(removedToken_);
    project_.EnvironmentChanged().Remove(environmentToken_);
    if (auto* dynamic = DynamicPropertiesOf(project_))
        dynamic->SetStaleReadersListener(nullptr);
    std::unique_ptr<Timer> timer;
    {
        std::lock_guard lock(timerLock_);
        timer = std::move(timer_);
    }
    timer.reset();
    nodes::project::containers::ProjectAnalysis::Dispose();
}

nodes::project::IProjectAnalysisDriver& ProjectAnalysis::Driver() const {
    // Asked each time: while the project is still being made (or unmade) it
    // is not yet (or no more) the driver it becomes.
    if (auto* driver = dynamic_cast<nodes::project::IProjectAnalysisDriver*>(&project_))
        return *driver;
    return nodes::project::EmptyProjectAnalysisDriver::Instance();
}

// --- Settings and stored diagnostics ---------------------------------------------------

ErrorAnalysisSettings ProjectAnalysis::GetErrorAnalysisSettings(const syntax::SourceUnit* unit) const {
    return analysis::GetErrorAnalysisSettings(unit, Driver().WarningFlags(unit),
                                              const_cast<ProjectAnalysis*>(this));
}

bool ProjectAnalysis::ReportUnknown(const syntax::SourceUnit* unit) const {
    return analysis::ReportUnknown(Driver().WarningFlags(unit));
}

ErrorAnalysisSettings ProjectAnalysis::SettingsFor(const IRoutine& routine) const {
    return GetErrorAnalysisSettings(routine.Element() ? routine.Element()->ContainingSourceUnit() : nullptr);
}

void ProjectAnalysis::HandleErrors(const IRoutine& routine, std::span<const errors::CommonError> errors) {
    RoutineErrors::Store(routine.Element(), errors, SettingsFor(routine).Flags);
}

std::shared_ptr<const std::vector<errors::CommonError>>
ProjectAnalysis::GetErrors(const syntax::ast::LangElement* element) {
    return RoutineErrors::Get(element);
}

std::shared_ptr<const ILocalsTable> ProjectAnalysis::EnsureRoutineAnalysed(const std::shared_ptr<const IRoutine>& routine,
                                                                           const AnalysisChain& chain) {
    return FlowAnalysis::EnsureRoutineAnalysed(routine, View(), chain);
}

// --- Analysing one file ---------------------------------------------------------------------

std::shared_ptr<std::mutex> ProjectAnalysis::AcquireMonitor(const IFileInfo* node) {
    std::lock_guard lock(monitorsLock_);
    Monitor& monitor = monitors_[node];
    if (!monitor.Lock)
        monitor.Lock = std::make_shared<std::mutex>();
    ++monitor.Users;
    return monitor.Lock;
}

void ProjectAnalysis::ReleaseMonitor(const IFileInfo* node) {
    std::lock_guard lock(monitorsLock_);
    auto found = monitors_.find(node);
    if (found != monitors_.end() && --found->second.Users == 0)
        monitors_.erase(found);
}

void ProjectAnalysis::AnalyseNode(const std::shared_ptr<const IFileInfo>& node) {
    if (!node)
        return;
    {
        std::lock_guard lock(runningLock_);
        if (disposed_.load(std::memory_order_acquire))
            return;
        ++running_;
    }
    struct Leave {
        ProjectAnalysis& Owner;
        ~Leave() {
            std::lock_guard lock(Owner.runningLock_);
            if (--Owner.running_ == 0)
                Owner.runningDone_.notify_all();
        }
    } leave{*this};
    const std::shared_ptr<const nodes::GlobalCodeNode> tree = NodeFootPrint::TreeOf(node);
    if (!tree)
        return;
    struct Release {
        ProjectAnalysis& Owner;
        const IFileInfo* Node;
        ~Release() { Owner.ReleaseMonitor(Node); }
    } release{*this, node.get()};
    const std::shared_ptr<std::mutex> monitor = AcquireMonitor(node.get());
    std::lock_guard lock(*monitor);
    AnalyseNodeNoLock(node, *tree);
}

/// One file's analysis: its chain, the analyses waiting for a second pass
/// and the diagnostics gathered so far.
struct ProjectAnalysis::FileRun {
    ProjectAnalysis& Owner;
    const std::shared_ptr<const IFileInfo>& Node;
    std::shared_ptr<const nodes::tables::ITables> Tables;
    int32_t Version = 0;
    std::stop_token Closing;
    AnalysisChain Chain;
    std::vector<std::unique_ptr<RoutineAnalysis>> Pending;
    std::vector<errors::CommonError> Errors;

    FileRun(ProjectAnalysis& owner, const std::shared_ptr<const IFileInfo>& node, bool backsOff)
        : Owner(owner), Node(node), Tables(owner.View()), Version(Tables->Version()),
          Closing(owner.closing_.get_token()) {
        Chain.SetErrorSettings(&owner);
        Chain.SetStopToken(Closing);
        Chain.SetReaderFile(node->FilePath().View());
        Chain.SetBacksOff(backsOff);
    }
    ~FileRun() {
        // A run that ends early (stopped or failed) leaves no routine in
        // progress (those finished on demand meanwhile are no longer waiting).
        for (auto& pending : Pending)
            if (pending && Chain.TakeWaiting(pending->Routine->Element()))
                RoutineAnalysis::Abandon(*pending);
    }

    /// The project closed or the file's node was replaced: what this run
    /// found is about a text nobody shows.
    bool Stopped() const {
        if (Closing.stop_requested())
            return true;
        const auto current = Owner.project_.GetNode(Node->FilePath().View());
        return current.get() != Node.get();
    }

    void Collect(const IRoutine& routine) {
        const auto stored = RoutineErrors::Get(routine.Element());
        Errors.insert(Errors.end(), stored->begin(), stored->end());
    }

    void FirstPass(const std::shared_ptr<const IRoutine>& routine) {
        const ErrorAnalysisSettings settings = Owner.SettingsFor(*routine);
        // A routine another thread analyses (on demand, for a caller of its
        // own) is waited for: its diagnostics are collected once they exist.
        while (true) {
            std::shared_ptr<const ILocalsTable> table;
            bool inProgress = false;
            const bool analysed = RoutineAnalysis::IsAnalysed(*routine, Version, table, inProgress);
            if (inProgress) {
                const RoutineWaits::Outcome outcome =
                    RoutineWaits::Await(RoutineAnalysis::EnsureAnalysisStatus(*routine), Closing);
                if (outcome == RoutineWaits::Outcome::Released)
                    continue;
                if (outcome == RoutineWaits::Outcome::Cycle && Chain.BacksOff())
                    throw AnalysisChain::BackOff{routine};
            }
            // Results count only for the flags they were made under: a routine
            // typed on demand, or analysed while the project loaded, is analysed
            // again for the file's own flags.
            if (inProgress || (analysed && RoutineErrors::FlagsOf(routine->Element()) == settings.Flags)) {
                Collect(*routine);
                return;
            }
            if (analysed)
                RoutineAnalysis::EnsureAnalysisStatus(*routine).Version.store(RoutineAnalysisStatus::NoVersion,
                                                                              std::memory_order_release);
            auto analysis = State::CreateAnalysis(routine, Tables, settings, Chain, Closing);
            analysis->Visitor->SetLambdaHandler(&FlowAnalysis::AnalyseLambdaFunction);
            const FlowAnalysis::FirstPassEnd end = FlowAnalysis::RunFirstPass(analysis, Chain, false);
            const bool done = end != FlowAnalysis::FirstPassEnd::Failed;
            if (!done && !Closing.stop_requested() &&
                RoutineAnalysis::EnsureAnalysisStatus(*routine).InProgressElsewhere())
                continue; // another thread won it meanwhile
            if (end == FlowAnalysis::FirstPassEnd::Waiting) {
                // A routine of the file that asks for it first finishes it.
                Chain.AddWaiting(routine->Element(), *analysis);
                Pending.push_back(std::move(analysis));
                return;
            }
            if (done && !settings.RunsChecks())
                RoutineErrors::Store(routine->Element(), {}, settings.Flags);
            Collect(*routine);
            return;
        }
    }
};

void ProjectAnalysis::AnalyseNodeNoLock(const std::shared_ptr<const IFileInfo>& node, const nodes::GlobalCodeNode& tree) {
    // A file whose analysis met a cycle of waits with another thread starts
    // again; the routines it finished meanwhile are only collected then. Two
    // threads could keep meeting so: after a few rounds the routine waited
    // for is answered as in progress instead.
    constexpr int MaxBackOffs = 8;
    for (int round = 0;; ++round) {
        try {
            AnalyseNodeOnce(node, tree, round < MaxBackOffs);
            return;
        } catch (const AnalysisChain::BackOff& backOff) {
            backOffs_.fetch_add(1, std::memory_order_relaxed);
            // Holding nothing now, this waits like any other waiter.
            if (backOff.Awaited && backOff.Awaited->Element())
                RoutineWaits::Await(RoutineAnalysis::EnsureAnalysisStatus(*backOff.Awaited), closing_.get_token());
        }
    }
}

void ProjectAnalysis::AnalyseNodeOnce(const std::shared_ptr<const IFileInfo>& node, const nodes::GlobalCodeNode& tree,
                                      bool backsOff) {
    FileRun run(*this, node, backsOff);
    const syntax::ast::GlobalCode& root = tree.Root();
    const syntax::SourceUnit* unit = root.ContainingSourceUnit();
    FileDeclarations declarations;
    declarations.VisitElement(const_cast<syntax::ast::GlobalCode*>(&root));

    const auto firstPass = [&](const syntax::ast::LangElement& element) {
        if (run.Stopped())
            return false;
        run.FirstPass(RoutineFactory::CreateRoutine(element));
        return true;
    };
    for (FunctionDecl* function : declarations.Functions)
        if (!firstPass(*function))
            return;
    for (TypeDecl* type : declarations.Types) {
        const bool interfaceOrEnum =
            text::HasAnyFlag(type->MemberAttributes(),
                             syntax::PhpMemberAttributes::Interface | syntax::PhpMemberAttributes::Enum);
        if (!interfaceOrEnum)
            for (syntax::ast::TypeMemberDecl* member : type->Members())
                if (auto* method = dynamic_cast<MethodDecl*>(member); method && IsConstructor(*method)) {
                    if (method->Body() && !firstPass(*method))
                        return;
                    break;
                }
        for (syntax::ast::TypeMemberDecl* member : type->Members()) {
            if (auto* method = dynamic_cast<MethodDecl*>(member)) {
                if (method->Body() && !IsConstructor(*method) && !firstPass(*method))
                    return;
            } else if (auto* property = dynamic_cast<PropertyDecl*>(member)) {
                for (syntax::ast::PropertyHookDecl* hook : property->Hooks())
                    if (hook->Body() && !firstPass(*hook))
                        return;
            }
        }
    }
    if (!firstPass(root))
        return;
    for (auto& pending : run.Pending) {
        if (run.Stopped())
            return;
        std::unique_ptr<RoutineAnalysis> analysis = std::move(pending);
        const ErrorAnalysisSettings settings = SettingsFor(*analysis->Routine);
        // One that a later routine of the file asked for was finished then.
        const bool waiting = run.Chain.TakeWaiting(analysis->Routine->Element()) != nullptr;
        if ((!waiting || RoutineAnalysis::Analyse2ndPass(*analysis, run.Chain)) && !settings.RunsChecks())
            RoutineErrors::Store(analysis->Routine->Element(), {}, settings.Flags);
        run.Collect(*analysis->Routine);
    }
    run.Pending.clear();
    // Closures were analysed where their enclosing routines met them.
    for (LambdaFunctionExpr* closure : declarations.Closures)
        run.Collect(*RoutineFactory::CreateRoutine(*closure));

    std::vector<Suppression> suppressions;
    if (const auto* semantic = dynamic_cast<const nodes::SemanticSourceUnit*>(unit)) {
        const std::shared_ptr<const std::u16string> text = semantic->CodeText();
        SuppressionComments::AddSuppressedWarnings(*semantic, text ? std::u16string_view(*text) : std::u16string_view(),
                                                   suppressions);
    }

    const bool reportUnknown = ReportUnknown(unit);
    if ((GetErrorAnalysisSettings(unit).Flags & AnalysisFlags::Checks) != 0) {
        helpers::CommonErrorSink sink;
        nodes::validation::TypeAnalysis types(run.Tables, reportUnknown, &sink);
        for (const auto& type : tree.Types()) {
            if (run.Stopped())
                return;
            types.Analyse(*type);
        }
        run.Errors.insert(run.Errors.end(), sink.Errors().begin(), sink.Errors().end());

        auto validation = nodes::validation::AnalysisDriverFactory::CreateAnalysisVisitor(&project_, reportUnknown);
        validation->SetErrors(&run.Errors);
        validation->VisitElement(const_cast<syntax::ast::GlobalCode*>(&root));
    }

    SuppressionComments::RemoveSuppressed(run.Errors, suppressions);
    if (run.Stopped())
        return;
    Driver().UpdateAnalysisErrors(node, run.Errors);
}

// --- Reacting to the project -----------------------------------------------------------------

void ProjectAnalysis::OnNodeUpdated(const nodes::project::NodeUpdatedEventArgs& e) {
    if (disposed_.load(std::memory_order_acquire) || !e.Node ||
        !dynamic_cast<nodes::project::IProjectAnalysisDriver*>(&project_))
        return;
    const bool inEditor = text::HasAnyFlag(e.Flags, ContainerUpdateFlags::ChangedInEditor);
    if (text::HasAnyFlag(e.Flags, ContainerUpdateFlags::NoChange)) {
        Driver().EnqueueNode(e.Node);
        return;
    }
    if (!text::HasAnyFlag(e.Flags, ContainerUpdateFlags::Added | ContainerUpdateFlags::Updated)) {
        if (inEditor)
            Driver().EnqueueNode(e.Node);
        return;
    }
    const NodeFootPrint::Parts footprint = NodeFootPrint::GetParts(*e.Node);
    bool changed;
    {
        std::lock_guard lock(footprintLock_);
        NodeFootPrint::Parts& stored = footprints_[e.FilePath.ToU16String()];
        // Documented types count when both sides read them: a file that is
        // opened or closed is no change.
        changed = stored.Declarations != footprint.Declarations ||
                  (stored.HasDocTypes && footprint.HasDocTypes && stored.DocTypes != footprint.DocTypes);
        stored.Declarations = footprint.Declarations;
        if (footprint.HasDocTypes) {
            stored.DocTypes = footprint.DocTypes;
            stored.HasDocTypes = true;
        }
    }
    if (changed) {
        ReanalyseAll(IsVendorFile(e.FilePath.View()));
        if (inEditor)
            Driver().EnqueueNode(e.Node);
    } else if (footprint.Declarations != 0 || inEditor) {
        Driver().EnqueueNode(e.Node);
    }
}

void ProjectAnalysis::OnNodeRemoved(const nodes::project::NodeRemovedEventArgs& e) {
    if (disposed_.load(std::memory_order_acquire) || !dynamic_cast<nodes::project::IProjectAnalysisDriver*>(&project_))
        return;
    uint32_t stored = 0;
    {
        std::lock_guard lock(footprintLock_);
        if (auto found = footprints_.find(e.FilePath.View()); found != footprints_.end()) {
            stored = found->second.Declarations;
            footprints_.erase(found);
        }
    }
    if (stored != 0)
        ReanalyseAll(true);
}

void ProjectAnalysis::ForgetRoutines(const nodes::GlobalCodeNode& tree) {
    FileDeclarations declarations;
    declarations.VisitElement(const_cast<syntax::ast::GlobalCode*>(&tree.Root()));
    const auto forget = [](const syntax::ast::LangElement* element) {
        // One in progress keeps the mark too: what it read is older than the
        // growth that brought this.
        if (RoutineAnalysisStatus* status = RoutineAnalysisStatus::TryGet(element))
            status->Version.store(RoutineAnalysisStatus::NoVersion, std::memory_order_release);
    };
    for (const FunctionDecl* function : declarations.Functions)
        forget(function);
    for (const TypeDecl* type : declarations.Types)
        for (syntax::ast::TypeMemberDecl* member : type->Members()) {
            if (auto* method = dynamic_cast<MethodDecl*>(member))
                forget(method);
            else if (auto* property = dynamic_cast<PropertyDecl*>(member))
                for (syntax::ast::PropertyHookDecl* hook : property->Hooks())
                    forget(hook);
        }
    forget(&tree.Root());
}

void ProjectAnalysis::OnStaleReaders(const std::vector<std::u16string>& files) {
    if (disposed_.load(std::memory_order_acquire))
        return;
    const bool driven = dynamic_cast<nodes::project::IProjectAnalysisDriver*>(&project_) != nullptr;
    for (const std::u16string& file : files) {
        const std::shared_ptr<const IFileInfo> node = project_.GetNode(file);
        if (!node)
            continue;
        if (const auto tree = HeldTree(node))
            ForgetRoutines(*tree);
        if (driven) {
            staleReaderRuns_.fetch_add(1, std::memory_order_relaxed);
            Driver().EnqueueNode(node);
        }
    }
}

// --- Background re-analysis -----------------------------------------------------------------

void ProjectAnalysis::SetClock(std::shared_ptr<AnalysisClock> clock) {
    std::lock_guard lock(timerLock_);
    clock_ = clock ? std::move(clock) : AnalysisClock::Steady();
}

bool ProjectAnalysis::HasTimer() const {
    std::lock_guard lock(timerLock_);
    return timer_ != nullptr;
}

void ProjectAnalysis::ReanalyseAll(bool includeVendor) {
    if (disposed_.load(std::memory_order_acquire))
        return;
    // A project still being made has no files to re-analyse, and a timer
    // could never reach it.
    if (project_.weak_from_this().expired())
        return;
    // A vendor change keeps the vendor files in the pending bulk whatever
    // changes come after it: with the last call deciding, what a load
    // analyses would hang on which file happened to come last.
    if (includeVendor)
        includeVendor_.store(1, std::memory_order_release);
    if (dirty_.exchange(1, std::memory_order_acq_rel) == 1)
        return;
    std::lock_guard lock(timerLock_);
    if (timer_ || disposed_.load(std::memory_order_acquire))
        return;
    timer_ = std::make_unique<Timer>(project_.weak_from_this(), clock_);
}

bool ProjectAnalysis::OnTimer() {
    if (dirty_.load(std::memory_order_acquire) == 0 || !Driver().IsUserIdle())
        return false;
    std::unique_ptr<Timer> timer;
    {
        std::lock_guard lock(timerLock_);
        timer = std::move(timer_);
    }
    // This runs on the timer's own thread: taking it away lets it go.
    timer.reset();
    EnqueueDirty();
    return true;
}

bool ProjectAnalysis::EnqueueDirty() {
    if (dirty_.exchange(0, std::memory_order_acq_rel) == 0)
        return false;
    const bool includeVendor = includeVendor_.exchange(0, std::memory_order_acq_rel) != 0;
    std::vector<std::shared_ptr<const IFileInfo>> nodes = project_.Files();
    if (!includeVendor)
        std::erase_if(nodes, [&](const auto& node) { return !node || IsVendorFile(node->FilePath().View()); });
    Driver().EnqueueNodes(nodes, 1);
    return true;
}

bool ProjectAnalysis::IsVendorFile(std::u16string_view path) const {
    const std::u16string local = LocalPath(path);
    if (local.empty())
        return false;
    // The root of the path: the last workspace folder holding it, else the
    // project's folder.
    std::u16string root;
    if (const auto* folders = dynamic_cast<const nodes::project::IWorkspaceFolders*>(&project_)) {
        for (const auto& folder : folders->WorkspaceFolders())
            if (folder)
                if (std::u16string dir = LocalPath(folder->ProjectDir().View());
                    !dir.empty() && StartsWithFolder(local, dir))
                    root = std::move(dir);
    }
    if (root.empty()) {
        root = LocalPath(project_.ProjectDir().View());
        if (root.empty() || !StartsWithFolder(local, root))
            return false;
    }
    while (!root.empty() && IsSeparator(root.back()))
        root.pop_back();
    // What follows the root: one separator, then the first folder's name.
    std::u16string_view rest = std::u16string_view(local).substr(root.size());
    if (!rest.empty() && IsSeparator(rest.front()))
        rest.remove_prefix(1);
    const std::size_t end = rest.find_first_of(u"/\\");
    if (end == std::u16string_view::npos || end == 0)
        return false;
    const std::u16string_view first = rest.substr(0, end);
    static constexpr std::array<std::u16string_view, 4> vendorFolders{u"vendor", u"node_modules", u"wp-includes",
                                                                      u"wp-admin"};
    for (std::u16string_view name : vendorFolders)
        if (EqualsIgnoringCase(first, name))
            return true;
    return false;
}

} // namespace quorvale::php::controlflow::analysis

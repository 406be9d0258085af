#include "flow/FlowAnalysis.h"

#include "flow/ExpressionAnalysisVisitor.h"
#include "flow/ProjectAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "flow/RoutineWaits.h"
#include "nodes/AstExtension.h"
#include "nodes/AstHelpers.h"
#include "nodes/RoutineFactory.h"
#include "nodes/Routines.h"
#include "syntax/LargeStackRunner.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "types/RoutineAnalysisHooks.h"
#include "types/RoutineHelpers.h"
#include "types/nodes/ProjectInterfaces.h"

#include <atomic>
#include <mutex>

namespace quorvale::php::controlflow::analysis {

namespace {

constexpr std::size_t NestingPerStack = 8;

std::atomic<std::size_t> chainRefusals{0};

std::shared_ptr<const ILocalsTable> Analyse(const std::shared_ptr<const IRoutine>& routine,
                                            const std::shared_ptr<const nodes::tables::ITables>& tables,
                                            const nodes::typeref::AnalysisContext& context) {
    if (const AnalysisChain* chain = AnalysisChain::From(context))
        return FlowAnalysis::EnsureRoutineAnalysed(routine, tables, *chain);
    AnalysisChain fresh;
    return FlowAnalysis::EnsureRoutineAnalysed(routine, tables, fresh);
}

/// An analysis of the on-demand kind: the closures it meets are analysed on its chain.
std::unique_ptr<RoutineAnalysis> CreateOnDemand(std::shared_ptr<const IRoutine> routine,
                                                const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                const AnalysisChain& chain, std::stop_token stop) {
    std::unique_ptr<RoutineAnalysis> analysis;
    if (const IErrorSettingsSource* source = chain.ErrorSettings()) {
        const ErrorAnalysisSettings settings = source->SettingsFor(*routine);
        analysis = State::CreateAnalysis(std::move(routine), tables, settings, chain, std::move(stop));
    } else
        analysis = State::CreateAnalysis(std::move(routine), tables, chain, std::move(stop));
    analysis->Visitor->SetLambdaHandler(&FlowAnalysis::AnalyseLambdaFunction);
    return analysis;
}

/// The type the routine's analysis stored on the expression, with the table
/// its mask indexes.
bool InferType(const IRoutine& routine, const syntax::ast::Expression& expression, bool analyse,
               nodes::AstExtension::InferedType& type) {
    const auto shared = RoutineFactory::GetContainingRoutine(&expression);
    if (!shared || shared->Element() != routine.Element())
        return false;
    std::shared_ptr<const ILocalsTable> table;
    if (analyse) {
        const nodes::project::IProject* project =
            nodes::AstHelpers::GetProject(routine.Element()->ContainingSourceUnit());
        AnalysisChain chain;
        table = FlowAnalysis::EnsureRoutineAnalysed(shared, project ? project->Tables() : nullptr, chain);
    } else {
        table = RoutineHelpers::GetLocalsTable(routine);
    }
    const nodes::typeref::TypeRefMask mask(expression.TypeRefMask());
    if (!table || mask.Value == 0)
        return false;
    type.Context = std::shared_ptr<const typeref::TypeRefContext>(table, &table->Context());
    type.Mask = mask;
    return true;
}

/// Forgets the masks a walk left on an expression's nodes.
class MaskEraser final : public syntax::TreeVisitor {
public:
    void VisitElement(syntax::ast::LangElement* element) override {
        if (auto* expression = syntax::ast::NodeCast<syntax::ast::Expression>(element))
            expression->SetTypeRefMask(0);
        TreeVisitor::VisitElement(element);
    }
};

/// Types an expression no routine's walk visits with a walk of its own.
bool TypeExpression(const syntax::ast::Expression& expression,
                    const std::shared_ptr<const nodes::tables::ITables>& tables,
                    std::shared_ptr<const typeref::TypeRefContext>& context, nodes::typeref::TypeRefMask& mask) {
    auto routine = RoutineFactory::GetContainingRoutine(&expression);
    if (!routine)
        return false;
    // The walk leaves masks of its own table on the nodes, and erases them
    // after: no one else may type the same nodes meanwhile.
    static std::mutex lock;
    std::lock_guard guard(lock);
    // Another thread's analysis may come here too: waiting for its routine
    // under this lock could wait for ever.
    RoutineWaits::NoWaitScope noWait;
    auto table = std::make_shared<LocalsTable>(routine, std::vector<VarInfo>{});
    LocalsState::CommonState common(*table);
    LocalsState initial(common);
    ExpressionAnalysisVisitor visitor(*table);
    visitor.SetContext(tables, nullptr);
    const auto graph = ControlFlowGraph::Build({});
    visitor.AnalyseGraph(*graph, initial, false);
    auto* typed = const_cast<syntax::ast::Expression*>(&expression);
    mask = visitor.VisitRead(typed);
    MaskEraser().VisitElement(typed);
    context = std::shared_ptr<const typeref::TypeRefContext>(table, &table->Context());
    return true;
}

} // namespace

std::size_t FlowAnalysis::ChainRefusals() noexcept {
    return chainRefusals.load(std::memory_order_relaxed);
}

void FlowAnalysis::Install() {
    RoutineAnalysisHooks::Install(&Analyse);
    RoutineAnalysisHooks::InstallExpressionTyper(&TypeExpression);
    nodes::AstExtension::SetInferredTypeSource(&InferType);
    ProjectAnalysis::InstallFactory();
}

namespace {

/// Gives up analyses that will not get their second pass.
void AbandonAll(std::vector<std::unique_ptr<RoutineAnalysis>>& analyses) {
    for (auto& analysis : analyses)
        if (analysis)
            RoutineAnalysis::Abandon(*analysis);
    analyses.clear();
}

/// Whether a sibling of the asking routine is still to be analysed. One that
/// another thread's work is analysing is waited for: what it writes to the
/// object is what the asking routine's second pass reads, so skipping it
/// would make that pass depend on which thread came first.
bool SiblingNeedsFirstPass(const std::shared_ptr<const IRoutine>& sibling, int32_t version, const AnalysisChain& chain,
                           const std::stop_token& stop) {
    while (true) {
        std::shared_ptr<const ILocalsTable> table;
        bool inProgress = false;
        const bool analysed = RoutineAnalysis::IsAnalysed(*sibling, version, table, inProgress);
        if (!inProgress)
            return !analysed;
        const RoutineAnalysisStatus* status = RoutineAnalysisStatus::TryGet(sibling->Element());
        if (!status || chain.Contains(sibling->Element()) || chain.InCycle(sibling->Element()))
            return false;
        const RoutineWaits::Outcome outcome = RoutineWaits::Await(*status, stop);
        if (outcome == RoutineWaits::Outcome::Cycle && chain.BacksOff())
            throw AnalysisChain::BackOff{sibling};
        if (outcome != RoutineWaits::Outcome::Released)
            return false;
    }
}

/// A first pass of every other method with a body of the asking routine's
/// type that has none yet; gives those that wait for their second pass.
/// The siblings' first passes come before the asking routine's second pass,
/// so that sees what the siblings wrote to the object.
std::vector<std::unique_ptr<RoutineAnalysis>>
SiblingFirstPasses(const RoutineAnalysis& asking, const AnalysisChain& chain, const std::stop_token& stop) {
    std::vector<std::unique_ptr<RoutineAnalysis>> siblings;
    const int32_t version = asking.Tables ? asking.Tables->Version() : 0;
    const auto* member = dynamic_cast<const TypeMemberRoutine*>(asking.Routine.get());
    if (!member || !member->ContainingType())
        return siblings;
    try {
        for (syntax::ast::TypeMemberDecl* declaration : member->ContainingType()->Members()) {
            auto* method = syntax::ast::NodeCast<syntax::ast::MethodDecl>(declaration);
            if (!method || !method->Body() || method == asking.Routine->Element())
                continue;
            auto sibling = RoutineFactory::CreateRoutine(*method);
            if (!SiblingNeedsFirstPass(sibling, version, chain, stop))
                continue;
            auto siblingAnalysis = CreateOnDemand(sibling, asking.Tables, chain, stop);
            if (FlowAnalysis::RunFirstPass(siblingAnalysis, chain, false) == FlowAnalysis::FirstPassEnd::Waiting)
                siblings.push_back(std::move(siblingAnalysis));
        }
    } catch (...) {
        AbandonAll(siblings);
        throw;
    }
    return siblings;
}

/// The second passes of `pending`, in order.
bool SecondPasses(std::vector<std::unique_ptr<RoutineAnalysis>>& pending, const AnalysisChain& chain) {
    bool completed = true;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        try {
            completed = RoutineAnalysis::Analyse2ndPass(*pending[i], chain) && completed;
        } catch (...) {
            // The rest would wait for a second pass for ever.
            for (std::size_t j = i + 1; j < pending.size(); ++j)
                RoutineAnalysis::Abandon(*pending[j]);
            throw;
        }
    }
    return completed;
}

/// The asking routine's second pass with its siblings' (`SiblingFirstPasses`).
bool SecondPassesWithSiblings(RoutineAnalysis& asking, const AnalysisChain& chain, const std::stop_token& stop) {
    std::vector<std::unique_ptr<RoutineAnalysis>> siblings;
    try {
        siblings = SiblingFirstPasses(asking, chain, stop);
    } catch (...) {
        // It would wait for its second pass for ever.
        RoutineAnalysis::Abandon(asking);
        throw;
    }
    bool completed = false;
    try {
        completed = RoutineAnalysis::Analyse2ndPass(asking, chain);
    } catch (...) {
        AbandonAll(siblings);
        throw;
    }
    return SecondPasses(siblings, chain) && completed;
}

/// The last pass of every member of a cycle, the entry first (after its
/// siblings' first passes). No member's table is stored before all passes
/// ended, so each sees the others as routines in progress whichever of them
/// came first.
bool CloseCycle(std::unique_ptr<RoutineAnalysis> entry, std::vector<std::unique_ptr<RoutineAnalysis>> members,
                const AnalysisChain& chain) {
    members.insert(members.begin(), std::move(entry));
    std::vector<const syntax::ast::LangElement*> elements;
    for (const auto& member : members)
        elements.push_back(member->Routine->Element());
    std::vector<std::unique_ptr<RoutineAnalysis>> siblings;
    try {
        siblings = SiblingFirstPasses(*members.front(), chain, chain.StopToken());
    } catch (...) {
        chain.EndCycle(elements);
        AbandonAll(members);
        throw;
    }
    // The members meet each other in these passes: that asks nothing more of
    // the routine that asked for the entry.
    const bool incomplete = chain.HasFlag(AnalysisChain::NestedIncomplete);
    std::vector<bool> held(members.size(), false);
    bool completed = true;
    std::size_t i = 0;
    try {
        for (; i < members.size(); ++i) {
            held[i] = RoutineAnalysis::Analyse2ndPass(*members[i], chain, true);
            completed = held[i] && completed;
        }
    } catch (...) {
        chain.EndCycle(elements);
        for (std::size_t j = 0; j < members.size(); ++j)
            if (j > i || (j < i && held[j]))
                RoutineAnalysis::Abandon(*members[j]);
        AbandonAll(siblings);
        throw;
    }
    if (!incomplete)
        chain.ClearFlag(AnalysisChain::NestedIncomplete);
    chain.EndCycle(elements);
    for (std::size_t j = 0; j < members.size(); ++j)
        if (held[j])
            RoutineAnalysis::Publish(*members[j], chain);
    return SecondPasses(siblings, chain) && completed;
}

/// Gives up the members of a cycle that will not be closed.
void AbandonCycle(const syntax::ast::LangElement* entry, std::vector<std::unique_ptr<RoutineAnalysis>>& members,
                  const AnalysisChain& chain) {
    std::vector<const syntax::ast::LangElement*> elements{entry};
    for (const auto& member : members)
        if (member)
            elements.push_back(member->Routine->Element());
    chain.EndCycle(elements);
    AbandonAll(members);
}

} // namespace

FlowAnalysis::FirstPassEnd FlowAnalysis::RunFirstPass(std::unique_ptr<RoutineAnalysis>& analysis,
                                                      const AnalysisChain& chain, bool isClosure) {
    bool needsSecondPass = false;
    const syntax::ast::LangElement* element = analysis->Routine->Element();
    if (isClosure || chain.InCycle(element)) {
        // A closure is analysed again wherever its enclosing routine meets it,
        // so it joins no cycle: what it met counts for the enclosing one. (A
        // routine open on the chain is never entered twice; its pass fails.)
        if (!RoutineAnalysis::AnalyseRoutine(*analysis, chain, true, needsSecondPass))
            return FirstPassEnd::Failed;
        return needsSecondPass ? FirstPassEnd::Waiting : FirstPassEnd::Complete;
    }
    chain.EnterCycles(element);
    bool done = false;
    try {
        done = RoutineAnalysis::AnalyseRoutine(*analysis, chain, false, needsSecondPass);
    } catch (...) {
        std::unique_ptr<RoutineAnalysis> none;
        auto members = chain.LeaveCycles(element, none, false);
        AbandonCycle(element, members, chain);
        throw;
    }
    auto members = chain.LeaveCycles(element, analysis, done && needsSecondPass);
    if (!done) {
        AbandonCycle(element, members, chain);
        return FirstPassEnd::Failed;
    }
    if (!analysis)
        return FirstPassEnd::Deferred;
    if (members.empty())
        return needsSecondPass ? FirstPassEnd::Waiting : FirstPassEnd::Complete;
    return CloseCycle(std::move(analysis), std::move(members), chain) ? FirstPassEnd::Complete : FirstPassEnd::Failed;
}

bool FlowAnalysis::AnalyseRoutine(const std::shared_ptr<const IRoutine>& routine,
                                  const std::shared_ptr<const nodes::tables::ITables>& tables,
                                  const AnalysisChain& chain, std::stop_token stop) {
    if (!routine || !routine->Element())
        return false;
    if (!stop.stop_possible())
        stop = chain.StopToken();
    const int32_t version = tables ? tables->Version() : 0;
    const bool isClosure = routine->Kind() == RoutineKind::Lambda;
    // A routine that another thread analyses is waited for, and the question
    // asked again: what this analysis finds must not depend on which thread
    // came first. Only a routine this very work runs (recursion, a cycle
    // through other threads) is answered as in progress.
    while (true) {
        std::shared_ptr<const ILocalsTable> table;
        bool inProgress = false;
        if (RoutineAnalysis::IsAnalysed(*routine, version, table, inProgress) && !inProgress && !isClosure) {
            RoutineAnalysis::UseStoredResult(*routine, tables, chain);
            return true;
        }

        const RoutineAnalysisStatus* status = RoutineAnalysisStatus::TryGet(routine->Element());
        if (inProgress && !isClosure) {
            // A cycle: the routine met is open on this chain.
            if (chain.InCycle(routine->Element())) {
                chain.MeetOpen(routine->Element());
                chain.SetFlag(AnalysisChain::NestedIncomplete);
                return false;
            }
            // A routine of this file waiting for the end of the file's first
            // passes is finished now, as if it had been asked for first.
            if (RoutineAnalysis* waiting = chain.TakeWaiting(routine->Element())) {
                bool completed = false;
                const auto finish = [&] { completed = SecondPassesWithSiblings(*waiting, chain, stop); };
                if (chain.Count() > 0 && chain.Count() % NestingPerStack == 0)
                    syntax::LargeStackRunner::Run(finish);
                else
                    finish();
                return completed;
            }
        }
        const bool neverAnalysed =
            !status || status->Version.load(std::memory_order_acquire) == RoutineAnalysisStatus::NoVersion;
        if (neverAnalysed) {
            if (chain.Count() > AnalysisChain::MaxFreshDepth) {
                chainRefusals.fetch_add(1, std::memory_order_relaxed);
                chain.SetFlag(AnalysisChain::NestedIncomplete);
                return false;
            }
        } else if (table && !isClosure) {
            if (chain.HasFlag(AnalysisChain::KeepStale)) {
                RoutineAnalysis::UseStoredResult(*routine, tables, chain);
                return true;
            }
            if (chain.Count() > AnalysisChain::MaxStaleDepth) {
                chainRefusals.fetch_add(1, std::memory_order_relaxed);
                chain.SetFlag(AnalysisChain::NestedIncomplete);
                return false;
            }
        }
        if (inProgress) {
            const RoutineWaits::Outcome outcome =
                chain.Contains(routine->Element()) ? RoutineWaits::Outcome::Held : RoutineWaits::Await(*status, stop);
            if (outcome == RoutineWaits::Outcome::Cycle && chain.BacksOff())
                throw AnalysisChain::BackOff{routine};
            if (outcome != RoutineWaits::Outcome::Released) {
                chain.SetFlag(AnalysisChain::NestedIncomplete);
                return false;
            }
            continue;
        }

        bool completed = false, lost = false;
        auto run = [&] {
            auto analysis = CreateOnDemand(routine, tables, chain, stop);
            switch (RunFirstPass(analysis, chain, isClosure)) {
            case FirstPassEnd::Failed: {
                // Another thread won the routine between the look and the
                // start: wait for it like for any other.
                const RoutineAnalysisStatus* now = RoutineAnalysisStatus::TryGet(routine->Element());
                lost = now && now->InProgressElsewhere() && !stop.stop_requested();
                if (!lost)
                    chain.SetFlag(AnalysisChain::NestedIncomplete);
                return;
            }
            case FirstPassEnd::Deferred:
                // Its cycle's entry, further out, finishes it.
                chain.SetFlag(AnalysisChain::NestedIncomplete);
                return;
            case FirstPassEnd::Complete:
                completed = true;
                return;
            case FirstPassEnd::Waiting:
                completed = SecondPassesWithSiblings(*analysis, chain, stop);
                return;
            }
        };
        // Each nested analysis takes stack of its own: every few levels the
        // chain moves on to a fresh large stack.
        if (chain.Count() > 0 && chain.Count() % NestingPerStack == 0)
            syntax::LargeStackRunner::Run(run);
        else
            run();
        if (!lost)
            return completed;
    }
}

std::shared_ptr<const ILocalsTable>
FlowAnalysis::EnsureRoutineAnalysed(const std::shared_ptr<const IRoutine>& routine,
                                    const std::shared_ptr<const nodes::tables::ITables>& tables,
                                    const AnalysisChain& chain, std::stop_token stop) {
    AnalyseRoutine(routine, tables, chain, std::move(stop));
    // A member of an open cycle has no result to give yet; what it had
    // before would depend on where the cycle was entered.
    if (!routine || (routine->Element() && chain.InCycle(routine->Element())))
        return nullptr;
    return RoutineHelpers::GetLocalsTable(*routine);
}

nodes::typeref::TypeRefMask FlowAnalysis::AnalyseLambdaFunction(const LambdaMeeting& meeting) {
    using nodes::typeref::TypeRefMask;
    const auto closure = RoutineFactory::CreateRoutine(meeting.Lambda, meeting.Enclosing);
    const syntax::ast::TypeRef* type = static_cast<const RoutineBase&>(*closure).ReturnType();
    const TypeRefMask declared = type ? meeting.Context.GetTypeMask(type, closure.get(), nullptr) : TypeRefMask();
    AnalysisChain fresh;
    const bool analysed = AnalyseRoutine(closure, meeting.Tables, meeting.Chain ? *meeting.Chain : fresh);
    if (!analysed || type)
        return type ? declared : TypeRefMask::Mixed();
    if (const TypeRefMask documented = GetLambdaDocReturnType(meeting.Context, *closure); documented.Value != 0)
        return documented;
    return GetLambdaTableResultType(meeting.Context, *closure);
}

} // namespace quorvale::php::controlflow::analysis

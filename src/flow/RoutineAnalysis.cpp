/*
 * Runs the flow analysis of one routine and guards its shared result. `State::CreateAnalysis`
 * builds graph, table, initial state and visitor; `AnalyseRoutine` claims the routine through its
 * status, walks the graph and either stores the table or asks for a second pass. In that case the
 * claim stays held until `Analyse2ndPass` ends it or, if told to hold the result, until `Publish`
 * or `Abandon` does. The version is taken at the start and given back on failure, so a failed run
 * does not pass for a current one. `State::AnalyseStateAt` uses the same pieces for a private
 * query at one position, without claiming the routine.
 */
#include "flow/RoutineAnalysis.h"

#include "flow/CheckAnalysisVisitor.h"
#include "flow/ExpressionAnalysisVisitor.h"
#include "flow/LambdaHelper.h"
#include "flow/RoutineWaits.h"
#include "flow/StatementCallbackVisitor.h"
#include "flow/TablesAnalysisVisitor.h"
#include "nodes/Routines.h"
#include "syntax/LargeStackRunner.h"
#include "syntax/VariableName.h"
#include "syntax/ast/Expressions.h"
#include "text/Exceptions.h"
#include "types/LambdaTypeRef.h"

#include <mutex>

namespace quorvale::php::controlflow::analysis {

namespace {

std::mutex factoryLock;
// Built on first use, so a factory may be installed during static initialisation. The reference is
// to be used with `factoryLock` held.
State::VisitorFactory& Factory() {
    static State::VisitorFactory factory;
    return factory;
}

/// Gives the status back the version it had before `taken` was set, unless
/// the routine was forgotten meanwhile (`ProjectAnalysis::ForgetRoutines`):
/// what it held then is older than what made it forget.
void RestoreVersion(RoutineAnalysisStatus& status, int32_t taken, int32_t previous) {
    // With version 7 taken over 4, a status still at 7 goes back to 4; one that was changed in
    // between keeps its new value, because the exchange fails.
    status.Version.compare_exchange_strong(taken, previous, std::memory_order_acq_rel);
}

/// Leaves the status and the chain as they were unless the pass succeeds.
struct FirstPassGuard {
    RoutineAnalysisStatus& Status;
    const AnalysisChain& Chain;
    const syntax::ast::LangElement* Element;
    // `Taken` and `OldVersion` are used for the restore once `VersionTaken` is set; a failure
    // before that leaves the version alone.
    int32_t Taken = RoutineAnalysisStatus::NoVersion;
    int32_t OldVersion = RoutineAnalysisStatus::NoVersion;
    bool VersionTaken = false;
    bool OnChain = false;
    bool Succeeded = false;
    bool KeepInProgress = false;

    // The version is restored before the routine is released. In the other order the next thread
    // could claim it, read this failed run's version as the old one and give up as if the work
    // were done.
    ~FirstPassGuard() {
        if (OnChain)
            Chain.Remove(Element);
        if (!Succeeded) {
            if (VersionTaken)
                RestoreVersion(Status, Taken, OldVersion);
            RoutineWaits::Release(Status);
        } else if (!KeepInProgress) {
            RoutineWaits::Release(Status);
        }
    }
};

} // namespace

RoutineAnalysisStatus& RoutineAnalysis::EnsureAnalysisStatus(const IRoutine& routine) {
    return RoutineAnalysisStatus::GetOrAdd(routine.Element());
}

// Uses `TryGet`, so asking does not create a status. `table` is filled even when it is out of
// date, and during a run the new version can stand beside the previous table: a true result with
// `inProgress` set does not mean the table is that run's.
bool RoutineAnalysis::IsAnalysed(const IRoutine& routine, int32_t version, std::shared_ptr<const ILocalsTable>& table,
                                 bool& inProgress) {
    RoutineAnalysisStatus* status = RoutineAnalysisStatus::TryGet(routine.Element());
    if (!status) {
        table = nullptr;
        inProgress = false;
        return false;
    }
    // An analysis takes the routine, then its version: read in the other
    // order, a version taken by an analysis just started is never seen
    // without its being in progress (and taken for the old table).
    const bool current = status->Version.load(std::memory_order_acquire) == version;
    inProgress = status->InProgress.load(std::memory_order_acquire) != 0;
    table = status->Table.Load();
    return table && current;
}

bool RoutineAnalysis::IsAnalysisPending(const IRoutine& routine) {
    RoutineAnalysisStatus* status = RoutineAnalysisStatus::TryGet(routine.Element());
    return status && status->InProgress.load(std::memory_order_acquire) != 0;
}

// False means that nothing was stored: the routine is claimed elsewhere, is refused by the chain,
// already has this version, or its walk was not completed. True with `needsSecondPass` leaves the
// routine in progress under the new version, and the caller must go on to `Analyse2ndPass` or
// `Abandon`, or the claim is never released.
bool RoutineAnalysis::AnalyseRoutine(RoutineAnalysis& analysis, const AnalysisChain& chain, bool isClosure,
                                     bool& needsSecondPass) {
    needsSecondPass = false;
    const syntax::ast::LangElement* element = analysis.Routine->Element();
    RoutineAnalysisStatus& status = EnsureAnalysisStatus(*analysis.Routine);
    // Someone else runs this routine: the loser fails at once (and may wait
    // for the winner, `RoutineWaits`).
    int32_t free = 0;
    // Zero means free; the claim stores the identity of the work that holds it, not just a flag.
    if (!status.InProgress.compare_exchange_strong(free, syntax::LargeStackRunner::WorkIdentity(),
                                                   std::memory_order_acq_rel))
        return false;
    // Created only once the claim has succeeded: any earlier, its destructor would release a
    // routine that another thread holds.
    FirstPassGuard guard{status, chain, element, analysis.Version};
    // A refused element leaves `OnChain` false, so the guard does not take off an entry that an
    // outer call put there.
    if (!chain.Add(element))
        return false;
    guard.OnChain = true;
    // One exchange both takes the new version and yields the one to give back on failure.
    guard.OldVersion = status.Version.exchange(analysis.Version, std::memory_order_acq_rel);
    guard.VersionTaken = true;
    // The same version means the routine was already analysed against these tables. A closure is
    // walked again all the same.
    if (guard.OldVersion == analysis.Version && !isClosure)
        return false;

    // What nested analyses report on the chain concerns this pass only.
    const bool outerIncomplete = chain.HasFlag(AnalysisChain::NestedIncomplete);
    chain.ClearFlag(AnalysisChain::NestedIncomplete);
    State::InitVariables(*analysis.Table, *analysis.Initial, analysis.Tables);
    const bool completed = analysis.Visitor->AnalyseGraph(*analysis.Graph, *analysis.Initial, false);
    const bool nestedIncomplete = chain.HasFlag(AnalysisChain::NestedIncomplete);
    if (!outerIncomplete)
        chain.ClearFlag(AnalysisChain::NestedIncomplete);
    if (!completed)
        return false;

    // A nested analysis that stayed incomplete forces another pass even if the visitor asks for
    // none, since this walk may have used unfinished results.
    needsSecondPass = analysis.Visitor->Requires2ndPass() || nestedIncomplete;
    // From here the guard no longer restores the version, so the old one moves to the analysis,
    // where `Analyse2ndPass` and `Abandon` find it.
    analysis.previousVersion_ = guard.OldVersion;
    // Stored before the guard releases the routine, so whoever then sees it free finds the new
    // table. With a second pass to come nothing is stored yet.
    if (!needsSecondPass)
        StoreResult(status, analysis, chain);
    guard.Succeeded = true;
    guard.KeepInProgress = needsSecondPass;
    return true;
}

// Expects a routine that `AnalyseRoutine` left in progress, and works on the same table and
// initial state; the variables are not set up again. Failure gives the version back and releases
// the routine. With `holdResult` success stores nothing and keeps the claim, and the caller must
// end it with `Publish` or `Abandon`.
bool RoutineAnalysis::Analyse2ndPass(RoutineAnalysis& analysis, const AnalysisChain& chain, bool holdResult) {
    const syntax::ast::LangElement* element = analysis.Routine->Element();
    RoutineAnalysisStatus& status = EnsureAnalysisStatus(*analysis.Routine);
    // The element may be on the chain already; `Leave` then keeps it there for the call that added
    // it.
    const bool added = chain.Add(element);
    // Remembered so that a second pass nested in another does not end the outer one's flag when it
    // leaves.
    const bool wasSecond = chain.HasFlag(AnalysisChain::InSecondPass);
    chain.SetFlag(AnalysisChain::InSecondPass);
    struct Leave {
        RoutineAnalysisStatus& Status;
        const AnalysisChain& Chain;
        const syntax::ast::LangElement* Element;
        bool Added, WasSecond;
        bool Hold = false;
        ~Leave() {
            if (Added)
                Chain.Remove(Element);
            if (!WasSecond)
                Chain.ClearFlag(AnalysisChain::InSecondPass);
            if (!Hold)
                RoutineWaits::Release(Status);
        }
    } leave{status, chain, element, added, wasSecond};
    bool completed = false;
    try {
        completed = analysis.Visitor->AnalyseGraph(*analysis.Graph, *analysis.Initial, true);
    } catch (...) {
        // Runs before `Leave` is destroyed, so here too the version is back before the routine is
        // released.
        RestoreVersion(status, analysis.Version, analysis.previousVersion_);
        throw;
    }
    if (!completed) {
        RestoreVersion(status, analysis.Version, analysis.previousVersion_);
        return false;
    }
    if (holdResult) {
        leave.Hold = true;
        return true;
    }
    StoreResult(status, analysis, chain);
    return true;
}

// Ends a run held by `Analyse2ndPass`. The result is stored while the claim is still held, then
// the routine is released.
void RoutineAnalysis::Publish(RoutineAnalysis& analysis, const AnalysisChain& chain) {
    RoutineAnalysisStatus& status = EnsureAnalysisStatus(*analysis.Routine);
    StoreResult(status, analysis, chain);
    RoutineWaits::Release(status);
}

// The reads go in before the table, so a caller that picks up the new table and then calls
// `UseStoredResult` finds the reads belonging to it.
void RoutineAnalysis::StoreResult(RoutineAnalysisStatus& status, RoutineAnalysis& analysis,
                                  const AnalysisChain& chain) {
    status.DynamicReads.Store(chain.TakeDynamicReads(analysis.Routine->Element()));
    status.Table.Store(analysis.Table);
}

// For a caller that takes a stored table instead of walking the routine. The dynamic properties
// read in that earlier walk are noted on the current chain and its readers registered for them, as
// a walk would have led to; otherwise these readers would be missed when such a property grows.
void RoutineAnalysis::UseStoredResult(const IRoutine& routine,
                                      const std::shared_ptr<const nodes::tables::ITables>& tables,
                                      const AnalysisChain& chain) {
    const RoutineAnalysisStatus* status = RoutineAnalysisStatus::TryGet(routine.Element());
    const auto reads = status ? status->DynamicReads.Load() : nullptr;
    if (!reads || reads->empty())
        return;
    chain.NoteDynamicReads(*reads);
    // Without tables, or with tables that have no dynamic side, the reads are noted on the chain
    // alone.
    if (const nodes::tables::IDynamicTables* dynamic = tables ? tables->AsDynamicTables() : nullptr)
        dynamic->AddDynamicPropertyReaders(*reads, chain.DynamicReaders());
}

// The way out for a caller that will not finish a run still in progress. No table is stored, so
// the earlier one stays, together with its version.
void RoutineAnalysis::Abandon(RoutineAnalysis& analysis) {
    RoutineAnalysisStatus& status = EnsureAnalysisStatus(*analysis.Routine);
    RestoreVersion(status, analysis.Version, analysis.previousVersion_);
    RoutineWaits::Release(status);
}

void State::SetVisitorFactory(VisitorFactory factory) {
    std::lock_guard guard(factoryLock);
    Factory() = std::move(factory);
}

void State::SetVisitorFactory(SimpleVisitorFactory factory) {
    // An empty factory has to be caught before wrapping: the lambda around it would itself count
    // as a set factory, and `CreateAnalysis` would call it.
    if (!factory) {
        SetVisitorFactory(nullptr);
        return;
    }
    SetVisitorFactory(VisitorFactory(
        [factory = std::move(factory)](LocalsTable& table, const std::shared_ptr<const nodes::tables::ITables>&,
                                       const AnalysisChain&, std::stop_token stop) { return factory(table, stop); }));
}

void State::SetVisitorFactory(std::nullptr_t) {
    // The type is spelled out because passing `nullptr` on would call this overload again without
    // end.
    SetVisitorFactory(VisitorFactory());
}

std::unique_ptr<RoutineAnalysis> State::CreateAnalysis(std::shared_ptr<const IRoutine> routine,
                                                       const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                       const AnalysisChain& chain, std::stop_token stop,
                                                       std::span<const syntax::ast::LangElement* const> extraElements) {
    return CreateAnalysis(std::move(routine), tables, nullptr, chain, std::move(stop), extraElements);
}

std::unique_ptr<RoutineAnalysis> State::CreateAnalysis(std::shared_ptr<const IRoutine> routine,
                                                       const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                       const ErrorAnalysisSettings& settings,
                                                       const AnalysisChain& chain, std::stop_token stop) {
    return CreateAnalysis(std::move(routine), tables, &settings, chain, std::move(stop), {});
}

// The visitor keeps a pointer to `chain`, so the chain must live as long as the returned analysis
// is used. A null routine, or one that is not a `RoutineBase`, throws, as there would be no
// statements to build a graph from.
std::unique_ptr<RoutineAnalysis> State::CreateAnalysis(std::shared_ptr<const IRoutine> routine,
                                                       const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                       const ErrorAnalysisSettings* settings,
                                                       const AnalysisChain& chain, std::stop_token stop,
                                                       std::span<const syntax::ast::LangElement* const> extraElements) {
    const auto* base = dynamic_cast<const RoutineBase*>(routine.get());
    if (!base)
        throw ArgumentException("routine");
    // What this analysis analyses on demand stops with it.
    chain.SetStopToken(stop);
    auto analysis = std::make_unique<RoutineAnalysis>();
    analysis->Routine = routine;
    analysis->Tables = tables;
    // Without tables the version is 0, so such runs all look alike to the version check in
    // `AnalyseRoutine`.
    analysis->Version = tables ? tables->Version() : 0;
    analysis->Graph = ControlFlowGraph::Build(base->Statements());
    analysis->Table = LocalsTable::Create(routine, tables, analysis->Initial, extraElements);
    VisitorFactory factory;
    {
        // The factory is copied under the lock and called outside it, so a factory that itself
        // creates an analysis or sets another factory does not deadlock.
        std::lock_guard guard(factoryLock);
        factory = Factory();
    }
    // The order decides: checks win over an installed factory, the factory over the default
    // visitors. Settings that ask for checks have no effect without tables; the choice then falls
    // to the factory or to the plain expression visitor.
    if (settings && settings->RunsChecks() && tables) {
        TablesAnalysisVisitor::Frame frame;
        frame.Chain = &chain;
        analysis->Visitor = std::make_unique<CheckAnalysisVisitor>(*analysis->Table, tables, settings->Handler,
                                                                   settings->Flags, std::move(stop), std::move(frame));
    } else if (factory)
        analysis->Visitor = factory(*analysis->Table, tables, chain, std::move(stop));
    else if (tables) {
        TablesAnalysisVisitor::Frame frame;
        frame.Chain = &chain;
        analysis->Visitor =
            std::make_unique<TablesAnalysisVisitor>(*analysis->Table, tables, false, std::move(stop), std::move(frame));
    } else
        analysis->Visitor = std::make_unique<ExpressionAnalysisVisitor>(*analysis->Table, std::move(stop));
    analysis->Visitor->SetContext(tables, &chain);
    return analysis;
}

// Fills the start types of the variables in `initial`. `enclosing` is the state around a closure
// and `expectedCallable` the callable type it is passed as; an ordinary routine has neither. Type
// masks are relative to their own context, so a mask from elsewhere goes through `AddToContext`
// first; copied raw, its bits could stand for other types here.
void State::InitVariables(LocalsTable& table, LocalsState& initial,
                          const std::shared_ptr<const nodes::tables::ITables>& tables, const LocalsState* enclosing,
                          nodes::typeref::TypeRefMask expectedCallable) {
    if (enclosing)
        initial.CopyConstraintsFrom(*enclosing);
    const auto vars = table.Vars();
    const auto routine = table.Routine();
    const auto* base = dynamic_cast<const RoutineBase*>(routine.get());
    const auto signature = base ? base->Signature() : std::span<syntax::ast::FormalParam* const>();
    std::vector<const typeref::LambdaTypeRef*> callables;
    // Only closures take types from the callable expected of them; for other routines the list
    // stays empty and the parameter and `$this` branches change nothing.
    if (routine && routine->Kind() == RoutineKind::Lambda && expectedCallable.HasTypeBits())
        for (const auto& type : table.Context().GetTypes(expectedCallable, table.Context().CallablesMask()))
            if (const auto* callable = dynamic_cast<const typeref::LambdaTypeRef*>(&type))
                callables.push_back(callable);
    // An arrow function captures by value every variable of the enclosing
    // scope it reads: its locals start as the enclosing state has them.
    const bool arrow = enclosing && routine && routine->Element() &&
                       dynamic_cast<const syntax::ast::ArrowFunctionExpr*>(routine->Element());
    // Counts parameters only, as the index into the signature. If `$this` stood before `$a` and
    // `$b`, `$b` would have `i` 2 but position 1.
    int32_t ordinal = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(vars.size()); ++i) {
        const VarInfo& info = vars[static_cast<size_t>(i)];
        if (arrow && info.Kind() == LocalKind::Local) {
            LocalsState& outer = const_cast<LocalsState&>(*enclosing);
            const int32_t captured = outer.Common().IndexOf(info.Name.View());
            // A name unknown outside, or without a type there, is the arrow function's own local
            // and keeps its initial state.
            if (captured < 0 || outer.GetVarTypeAt(captured).Value == 0)
                continue;
            const auto mask = outer.GetVarType(info.Name.View(), true);
            initial.SetVarInternal(i, table.Context().AddToContext(outer.Common().Table().Context(), mask));
            initial.SetVarInitialized(i, true);
            continue;
        }
        if (info.Kind() == LocalKind::Parameter) {
            const auto position = static_cast<size_t>(ordinal++);
            syntax::ast::FormalParam* parameter = position < signature.size() ? signature[position] : nullptr;
            // A written type hint, or a type already narrower than mixed, wins over what the
            // callable suggests.
            if (callables.empty() || !parameter || parameter->TypeHint() || !initial.GetVarTypeAt(i).IsMixed())
                continue;
            // The first callable with something definite to say wins. For `fn($x)` where one
            // expected callable takes mixed and the next a string, the first is skipped and `$x`
            // starts as string.
            for (const typeref::LambdaTypeRef* callable : callables) {
                const auto& parameters = callable->ParameterList();
                if (position >= parameters.size() || !parameters[position].Type.HasTypeBits() ||
                    parameters[position].Type.IsMixed())
                    continue;
                const auto mask = table.Context().AddToContext(*callable->Owner(), parameters[position].Type);
                initial.SetVarInternal(i, mask);
                // Also kept on the parameter's syntax node, so the inferred type can be had
                // without this state.
                SetInferredType(*parameter, table.Context(), mask);
                break;
            }
            continue;
        }
        if (info.Kind() == LocalKind::This) {
            for (const typeref::LambdaTypeRef* callable : callables)
                if (callable->ThisType().HasTypeBits() && !callable->ThisType().IsMixed()) {
                    initial.SetVarInternal(i, table.Context().AddToContext(*callable->Owner(), callable->ThisType()));
                    break;
                }
            continue;
        }
        if (info.Kind() == LocalKind::Global && tables) {
            if (auto global = tables->GetGlobalVar(syntax::VariableName(info.Name))) {
                const auto mask = global->GetExpectedType(table.Context(), nullptr, 0);
                if (mask.Value != 0)
                    initial.SetVarInternal(i, mask);
            }
        } else if (info.Kind() == LocalKind::UseVariable) {
            // A type that is already there is kept. Otherwise the captured variable takes the
            // enclosing state's type, or mixed when no enclosing state is given, as in
            // `AnalyseRoutine`.
            if (initial.GetVarTypeAt(i).Value != 0)
                continue;
            if (!enclosing) {
                initial.SetVarInternal(i, nodes::typeref::TypeRefMask::Mixed());
                continue;
            }
            LocalsState& outer = const_cast<LocalsState&>(*enclosing);
            const auto mask = outer.GetVarType(info.Name.View(), true);
            initial.SetVarInternal(i, table.Context().AddToContext(outer.Common().Table().Context(), mask));
        }
    }
}

// Walks the routine afresh on a chain of its own and returns the state at `position`, after
// visiting `element` there if one is given. The routine's status is not claimed and its stored
// table not replaced here. `Reached` is false when no completed walk came by the position; the
// state then starts from the routine's initial one.
State::StateAt State::AnalyseStateAt(const syntax::ast::LangElement* element, int32_t position,
                                     std::shared_ptr<const IRoutine> routine,
                                     const std::shared_ptr<const nodes::tables::ITables>& tables, int32_t mode,
                                     std::stop_token stop, LambdaFunctionExprHandler handler) {
    if (!routine || !routine->Element())
        throw ArgumentNullException("routine");
    StateAt result;
    auto chain = std::make_unique<AnalysisChain>(AnalysisChain::KeepStale);
    chain->Add(routine->Element());
    const syntax::ast::LangElement* extras[] = {element};
    result.Analysis = CreateAnalysis(routine, tables, *chain, stop, element ? std::span(extras) : std::span(extras, 0));
    RoutineAnalysis& analysis = *result.Analysis;
    // The visitor already points to this chain. Moving the `unique_ptr` keeps the object at its
    // address and makes it live as long as the analysis.
    analysis.OwnChain = std::move(chain);

    std::unique_ptr<LocalsState> recorded;
    analysis.Callback = StatementCallbackVisitor::Insert(
        *analysis.Graph, position, mode, routine->Element()->Span(), [&recorded](AnalysisVisitor& visitor) {
            // The statement can be reached more than once, by a loop or several branches: the
            // first state is copied, later ones merge in.
            if (!recorded)
                recorded = std::make_unique<LocalsState>(visitor.State(), nullptr);
            else
                recorded->MergeFrom(visitor.State());
        });
    AnalysisVisitor& visitor = *analysis.Visitor;
    visitor.SetStateAtQuery();
    // Inside an expression the state where the walk enters the innermost
    // expression at the position beats the statement's: it holds what the
    // enclosing condition decided (`$a instanceof A && $a->`, a ternary's
    // branch, a match arm). Each later entry of that expression (a loop, the
    // other branch of the condition) merges in.
    std::unique_ptr<LocalsState> metAt;
    int32_t metLength = 0;
    auto watch = [&] {
        metAt.reset();
        if (mode != 1 || !element)
            return;
        visitor.WatchPosition(position, [&metAt, &metLength](AnalysisVisitor& at, int32_t length) {
            // With entries of length 20, 8, 8 and 20, the first is copied, the first 8 replaces
            // it, the second 8 merges and the last 20 is ignored. `metLength` may be left over
            // from an earlier pass, which is why `!metAt` is tested first.
            if (!metAt || length < metLength) {
                metAt = std::make_unique<LocalsState>(at.State(), nullptr);
                metLength = length;
            } else if (length == metLength) {
                metAt->MergeFrom(at.State());
            }
        });
    };
    watch();
    visitor.SetLambdaHandler(handler ? std::move(handler) : LambdaHelper().Handler());
    // A closure starts from the state its enclosing routine has where the
    // closure stands: that is what its `use` variables capture. Where the
    // enclosing walk meets the closure tells what callable it is passed as.
    StateAt enclosing;
    nodes::typeref::TypeRefMask expectedCallable;
    // The recursion climbs one parent at a time and stops at a routine that is not a closure, so a
    // closure within a closure gets its captures from the outermost scope inwards.
    if (const auto* lambda = dynamic_cast<const LambdaRoutine*>(routine.get()); lambda && lambda->ParentRoutine()) {
        const typeref::TypeRefContext* metIn = nullptr;
        nodes::typeref::TypeRefMask metAs;
        LambdaHelper capture;
        // A later meeting overwrites an earlier one, so the callable type from the last time the
        // walk met this closure counts.
        capture.LambdaMet = [&metIn, &metAs, element = lambda->Element()](const LambdaMeeting& meeting) {
            if (static_cast<const syntax::ast::LangElement*>(&meeting.Lambda) == element &&
                meeting.ExpectedCallable.HasTypeBits()) {
                metIn = &meeting.Context;
                metAs = meeting.ExpectedCallable;
            }
        };
        enclosing = AnalyseStateAt(nullptr, lambda->Element()->Span().Start(), lambda->ParentRoutine(), tables, 1, stop,
                                   capture.Handler());
        // `metIn` belongs to the enclosing walk, so its mask is translated while `enclosing` still
        // holds that analysis.
        if (metIn)
            expectedCallable = analysis.Table->Context().AddToContext(*metIn, metAs);
    }
    InitVariables(*analysis.Table, *analysis.Initial, tables, enclosing.State.get(), expectedCallable);
    // Picks the start state in order of precision: the expression's, the statement's, then a
    // snapshot of the initial one. Both recorded states are used up by this, so a second pass
    // begins with none.
    auto settle = [&] {
        if (metAt)
            recorded = std::move(metAt);
        result.Reached = recorded != nullptr;
        std::unique_ptr<LocalsState> start =
            recorded ? std::move(recorded) : analysis.Table->CreateSnapshot(*analysis.Initial);
        visitor.State().CopyFrom(*start);
        // The watch is removed before `element` is visited, or that visit would itself be recorded
        // as an entry at the position.
        visitor.WatchPosition(-1, {});
        if (element)
            visitor.VisitElement(const_cast<syntax::ast::LangElement*>(element));
    };
    // A walk that was not completed has seen only some of the paths, so what it recorded is
    // dropped.
    if (!visitor.AnalyseGraph(*analysis.Graph, *analysis.Initial, false)) {
        recorded.reset();
        metAt.reset();
    }
    settle();
    // Asked after `settle`, so a request raised while visiting `element` counts too. The second
    // round records from scratch and overwrites `Reached` and the visitor's state.
    if (visitor.Requires2ndPass()) {
        recorded.reset();
        watch();
        // The second pass is the last, as in `Analyse2ndPass`: `static` and
        // by-reference captures ask for it again on every pass.
        if (!visitor.AnalyseGraph(*analysis.Graph, *analysis.Initial, true)) {
            recorded.reset();
            metAt.reset();
        }
        settle();
    }
    // Copied after the last visit of `element`, so the state includes what evaluating it changed.
    result.State = std::make_unique<LocalsState>(visitor.State(), nullptr);
    return result;
}

} // namespace quorvale::php::controlflow::analysis

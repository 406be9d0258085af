// One routine's analysis: its graph, its locals table with the entry state,
// and the visitor; the two-pass protocol over the status on the routine.
#pragma once

#include "flow/AnalysisChain.h"
#include "flow/AnalysisVisitor.h"
#include "flow/ErrorAnalysisSettings.h"
#include "flow/LocalsTable.h"
#include "types/RoutineAnalysisStatus.h"
#include "types/cfg/ControlFlowGraph.h"

#include <functional>
#include <memory>
#include <span>
#include <stop_token>

namespace quorvale::php::controlflow::analysis {

class RoutineAnalysis {
public:
    std::shared_ptr<const IRoutine> Routine;
    std::shared_ptr<LocalsTable> Table;
    std::unique_ptr<LocalsState> Initial;
    std::unique_ptr<ControlFlowGraph> Graph;
    std::unique_ptr<AnalysisVisitor> Visitor;
    std::shared_ptr<const nodes::tables::ITables> Tables;
    /// The tables version the analysis runs for.
    int32_t Version = 0;
    /// A chain of its own, for analyses that run outside any other.
    std::unique_ptr<AnalysisChain> OwnChain;
    /// The statement a state-at-a-position analysis put into its graph.
    std::unique_ptr<syntax::ast::Statement> Callback;

    /// The first pass. Fails when the routine is in progress (here or on
    /// another thread), already on the chain, already analysed for this
    /// version (closures excepted), or stopped; a failure leaves the status
    /// as it found it. `needsSecondPass` tells that the routine met a routine
    /// still in progress: it then stays in progress until `Analyse2ndPass`.
    static bool AnalyseRoutine(RoutineAnalysis& analysis, const AnalysisChain& chain, bool isClosure,
                               bool& needsSecondPass);
    /// The second pass of a routine left in progress by its first; false
    /// when stopped (the previous table and version then stay). With
    /// `holdResult` a completed pass keeps its table to itself and the
    /// routine in progress until `Publish`.
    static bool Analyse2ndPass(RoutineAnalysis& analysis, const AnalysisChain& chain, bool holdResult = false);
    /// Stores the table of a pass held back and ends the routine's analysis.
    static void Publish(RoutineAnalysis& analysis, const AnalysisChain& chain);
    /// Gives up a routine waiting for its second pass: its previous table
    /// and version stay, and it is no longer in progress.
    static void Abandon(RoutineAnalysis& analysis);

    /// Whether the routine's analysis is complete for `version`; gives its
    /// table and whether an analysis is running.
    static bool IsAnalysed(const IRoutine& routine, int32_t version, std::shared_ptr<const ILocalsTable>& table,
                           bool& inProgress);
    static bool IsAnalysisPending(const IRoutine& routine);
    static RoutineAnalysisStatus& EnsureAnalysisStatus(const IRoutine& routine);

    /// A caller on `chain` uses the routine's stored result: what that result
    /// depends on of the project's dynamic properties, the caller's file
    /// does too.
    static void UseStoredResult(const IRoutine& routine, const std::shared_ptr<const nodes::tables::ITables>& tables,
                                const AnalysisChain& chain);

private:
    /// Publishes the pass' table with what it read on the chain.
    static void StoreResult(RoutineAnalysisStatus& status, RoutineAnalysis& analysis, const AnalysisChain& chain);

    int32_t previousVersion_ = RoutineAnalysisStatus::NoVersion;
};

/// Makes analyses and answers the state at a position.
class State {
public:
    State() = delete;

    /// Makes the visitor of one analysis from its table, the tables it runs
    /// over (possibly null) and its chain.
    using VisitorFactory = std::function<std::unique_ptr<AnalysisVisitor>(
        LocalsTable&, const std::shared_ptr<const nodes::tables::ITables>&, const AnalysisChain&, std::stop_token)>;
    /// The same for visitors that need neither the tables nor the chain.
    using SimpleVisitorFactory = std::function<std::unique_ptr<AnalysisVisitor>(LocalsTable&, std::stop_token)>;
    /// The visitor every analysis gets; without one, the analysis over the
    /// declarations (`TablesAnalysisVisitor`, without diagnostics), or the
    /// expression analysis alone when there are no tables.
    static void SetVisitorFactory(VisitorFactory factory);
    static void SetVisitorFactory(SimpleVisitorFactory factory);
    /// Back to the default visitor.
    static void SetVisitorFactory(std::nullptr_t);

    /// The graph of the routine's statements, its table and entry state, and
    /// the visitor, tied to `tables` and `chain`.
    static std::unique_ptr<RoutineAnalysis>
    CreateAnalysis(std::shared_ptr<const IRoutine> routine, const std::shared_ptr<const nodes::tables::ITables>& tables,
                   const AnalysisChain& chain, std::stop_token stop = {},
                   std::span<const syntax::ast::LangElement* const> extraElements = {});
    /// The same for a routine whose file wants diagnostics: when `settings`
    /// run the checks (and there are tables) the visitor is the diagnostic
    /// pass, which reports to the settings' handler; otherwise as above.
    static std::unique_ptr<RoutineAnalysis> CreateAnalysis(std::shared_ptr<const IRoutine> routine,
                                                           const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                           const ErrorAnalysisSettings& settings,
                                                           const AnalysisChain& chain, std::stop_token stop = {});

    /// Completes the entry state: globals take the tables' types; captured
    /// variables take the enclosing state's (marking them read there), or
    /// any type when there is none. Facts of the enclosing state carry over.
    /// A closure passed where a callable of `expectedCallable` (a mask of the
    /// table's context) is wanted: its untyped parameters take the types of
    /// the first such callable that knows the parameter at their position
    /// (also kept on the parameter), and `$this` the class the callable binds.
    static void InitVariables(LocalsTable& table, LocalsState& initial,
                              const std::shared_ptr<const nodes::tables::ITables>& tables,
                              const LocalsState* enclosing = nullptr,
                              nodes::typeref::TypeRefMask expectedCallable = {});

    /// The state at `position` of the routine, after `element` (the one at
    /// the position, which need not be in the routine's tree) was visited
    /// with it. Mode 0 answers after the statement there (before it inside
    /// an assignment's value), mode 1 before it. The analysis is the
    /// caller's own: it touches no status, and routines it meets that were
    /// analysed before are not analysed again.
    struct StateAt {
        std::unique_ptr<RoutineAnalysis> Analysis;
        std::unique_ptr<LocalsState> State;
        /// The walk passed the position (else the state is the table's snapshot).
        bool Reached = false;
    };
    /// Closures the walk meets are answered by `handler`, else by a
    /// `LambdaHelper`.
    static StateAt AnalyseStateAt(const syntax::ast::LangElement* element, int32_t position,
                                  std::shared_ptr<const IRoutine> routine,
                                  const std::shared_ptr<const nodes::tables::ITables>& tables, int32_t mode = 0,
                                  std::stop_token stop = {}, LambdaFunctionExprHandler handler = {});

private:
    static std::unique_ptr<RoutineAnalysis>
    CreateAnalysis(std::shared_ptr<const IRoutine> routine, const std::shared_ptr<const nodes::tables::ITables>& tables,
                   const ErrorAnalysisSettings* settings, const AnalysisChain& chain, std::stop_token stop,
                   std::span<const syntax::ast::LangElement* const> extraElements);
};

} // namespace quorvale::php::controlflow::analysis

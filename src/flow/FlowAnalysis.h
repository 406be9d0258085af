// Analyses routines on demand, on the caller's thread, within the limits of
// the chain of analyses that asked.
#pragma once

#include "flow/AnalysisChain.h"
#include "flow/LambdaHelper.h"
#include "flow/LocalsTable.h"

#include <memory>
#include <stop_token>

namespace quorvale::php::controlflow::analysis {

class RoutineAnalysis;

class FlowAnalysis {
public:
    FlowAnalysis() = delete;

    /// Makes the layers below ask this area for analyses; called once at start.
    static void Install();

    /// Whether the routine has usable results after analysing it when
    /// needed. A fresh routine is refused beyond 32 routines in progress on
    /// the chain, a stale one beyond 4 (answered at once under `KeepStale`);
    /// a routine in progress, a refusal or a failed pass marks the chain so
    /// that the asking routine gets a second pass.
    static bool AnalyseRoutine(const std::shared_ptr<const IRoutine>& routine,
                               const std::shared_ptr<const nodes::tables::ITables>& tables, const AnalysisChain& chain,
                               std::stop_token stop = {});
    /// How a first pass on a chain ended.
    enum class FirstPassEnd : uint8_t {
        /// Refused, stopped, or another thread runs the routine.
        Failed,
        /// The routine's analysis is complete (with its cycle's, when it
        /// entered one).
        Complete,
        /// It needs its second pass, which the caller runs.
        Waiting,
        /// A member of a cycle entered further out, which keeps the analysis.
        Deferred,
    };
    /// The first pass of `analysis` on `chain`, within the chain's cycles
    /// (`AnalysisChain::EnterCycles`); `analysis` is null after `Deferred`.
    static FirstPassEnd RunFirstPass(std::unique_ptr<RoutineAnalysis>& analysis, const AnalysisChain& chain,
                                     bool isClosure);
    /// How many analyses the chain limits refused so far in the process, on
    /// any thread: a figure for the corpus runs and benchmarks.
    static std::size_t ChainRefusals() noexcept;
    /// The routine's table after `AnalyseRoutine`; null when it has none.
    static std::shared_ptr<const ILocalsTable>
    EnsureRoutineAnalysed(const std::shared_ptr<const IRoutine>& routine,
                          const std::shared_ptr<const nodes::tables::ITables>& tables, const AnalysisChain& chain,
                          std::stop_token stop = {});

    /// The return type of a closure met during an analysis: its declared
    /// type; else, once the closure was analysed on the meeting's chain, its
    /// `@return` type or else the result its table inferred. A failed
    /// analysis gives the declared type, all ones without one.
    static nodes::typeref::TypeRefMask AnalyseLambdaFunction(const LambdaMeeting& meeting);
};

} // namespace quorvale::php::controlflow::analysis

#include "flow/FlowAnalysis.h"

#include "flow/RoutineAnalysis.h"
#include "syntax/LargeStackRunner.h"
#include "types/RoutineAnalysisHooks.h"
#include "types/RoutineHelpers.h"

namespace quorvale::php::controlflow::analysis {

namespace {

constexpr std::size_t NestingPerStack = 8;

std::shared_ptr<const ILocalsTable> Analyse(const std::shared_ptr<const IRoutine>& routine,
                                            const std::shared_ptr<const nodes::tables::ITables>& tables,
                                            const nodes::typeref::AnalysisContext& context) {
    if (const AnalysisChain* chain = AnalysisChain::From(context))
        return FlowAnalysis::EnsureRoutineAnalysed(routine, tables, *chain);
    AnalysisChain fresh;
    return FlowAnalysis::EnsureRoutineAnalysed(routine, tables, fresh);
}

} // namespace

void FlowAnalysis::Install() {
    RoutineAnalysisHooks::Install(&Analyse);
}

bool FlowAnalysis::AnalyseRoutine(const std::shared_ptr<const IRoutine>& routine,
                                  const std::shared_ptr<const nodes::tables::ITables>& tables,
                                  const AnalysisChain& chain, std::stop_token stop) {
    if (!routine || !routine->Element())
        return false;
    const int32_t version = tables ? tables->Version() : 0;
    const bool isClosure = routine->Kind() == RoutineKind::Lambda;
    std::shared_ptr<const ILocalsTable> table;
    bool inProgress = false;
    if (RoutineAnalysis::IsAnalysed(*routine, version, table, inProgress) && !inProgress && !isClosure)
        return true;

    const RoutineAnalysisStatus* status = RoutineAnalysisStatus::TryGet(routine->Element());
    const bool neverAnalysed =
        !status || status->Version.load(std::memory_order_acquire) == RoutineAnalysisStatus::NoVersion;
    if (neverAnalysed) {
        if (chain.Count() > AnalysisChain::MaxFreshDepth) {
            chain.SetFlag(AnalysisChain::NestedIncomplete);
            return false;
        }
    } else if (table && !isClosure) {
        if (chain.HasFlag(AnalysisChain::KeepStale))
            return true;
        if (chain.Count() > AnalysisChain::MaxStaleDepth) {
            chain.SetFlag(AnalysisChain::NestedIncomplete);
            return false;
        }
    }
    if (inProgress) {
        chain.SetFlag(AnalysisChain::NestedIncomplete);
        return false;
    }

    bool completed = false;
    auto run = [&] {
        auto analysis = State::CreateAnalysis(routine, tables, chain, stop);
        bool needsSecondPass = false;
        if (!RoutineAnalysis::AnalyseRoutine(*analysis, chain, isClosure, needsSecondPass)) {
            chain.SetFlag(AnalysisChain::NestedIncomplete);
            return;
        }
        completed = !needsSecondPass || RoutineAnalysis::Analyse2ndPass(*analysis, chain);
    };
    // Each nested analysis takes stack of its own: every few levels the
    // chain moves on to a fresh large stack.
    if (chain.Count() > 0 && chain.Count() % NestingPerStack == 0)
        syntax::LargeStackRunner::Run(run);
    else
        run();
    return completed;
}

std::shared_ptr<const ILocalsTable>
FlowAnalysis::EnsureRoutineAnalysed(const std::shared_ptr<const IRoutine>& routine,
                                    const std::shared_ptr<const nodes::tables::ITables>& tables,
                                    const AnalysisChain& chain, std::stop_token stop) {
    AnalyseRoutine(routine, tables, chain, std::move(stop));
    return routine ? RoutineHelpers::GetLocalsTable(*routine) : nullptr;
}

} // namespace quorvale::php::controlflow::analysis

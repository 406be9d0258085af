// The flow engine over every corpus routine: routines per second on 1 and 8
// threads with visits per block and allocations per pass; the copy and merge
// of a 64-local state; and the state at a position in the largest routines
// (median and 95th percentile). QV_BENCH_FILES limits the corpus.
#include "AllocationCounter.h"
#include "BenchCorpus.h"
#include "FlowTestSupport.h"

#include "flow/AnalysisVisitor.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/Routines.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "types/cfg/ControlFlowGraph.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <unordered_set>

namespace {

using namespace quorvale::php;
using namespace quorvale::php::controlflow;
using namespace quorvale::php::controlflow::analysis;

using bench::Corpus;

// Plain sums: AnalyseOne only adds to them, and BM_EngineOverCorpus folds each instance that
// OverCorpus returns into one total. The ratios are taken from that total, so a large routine
// weighs more than a small one.
struct PassFigures {
    int64_t Visits = 0;
    int64_t Blocks = 0;
    uint64_t PassAllocations = 0;
};

/// Locals, graph and one pass of a routine; the allocations of the pass alone.
void AnalyseOne(const std::shared_ptr<const IRoutine>& routine, PassFigures& figures) {
    std::unique_ptr<LocalsState> initial;
    // Create gives back two things: the table as its result, and the entry state through
    // `initial`, which starts out null and is dereferenced below.
    auto table = LocalsTable::Create(routine, nullptr, initial);
    auto graph = ControlFlowGraph::Build(dynamic_cast<const RoutineBase&>(*routine).Statements());
    AnalysisVisitor visitor(*table);
    // Read once the table, graph and visitor exist, so that what they allocate stays out of the
    // pass figure.
    const uint64_t before = quorvale::bench::AllocationCounter::Count();
    visitor.AnalyseGraph(*graph, *initial, false);
    figures.PassAllocations += quorvale::bench::AllocationCounter::Count() - before;
    figures.Visits += visitor.BlockVisits();
    // Blocks the walk reached: those that have a state.
    std::vector<Block*> blocks{graph->Start()};
    // The start block is put in both containers, so an edge that leads back to it does not add it
    // again.
    std::unordered_set<Block*> seen{graph->Start()};
    // `blocks` is worklist and result in one. The loop goes by index because push_back may move
    // the elements, which would break iterators. `seen` lets each block in once, so loops in the
    // graph end: with A to B and C, and both of those to D, the list becomes A, B, C, D.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (Edge* edge = blocks[i]->NextEdge())
            for (Block* target : edge->Targets())
                if (target && seen.insert(target).second)
                    blocks.push_back(target);
    // A block that edges reach but that has no state adds 0, so it does not lower the visits per
    // block.
    for (Block* block : blocks)
        figures.Blocks += visitor.GetLocalsState(*block) ? 1 : 0;
}

void BM_EngineOverCorpus(benchmark::State& state) {
    // Fetched before the timed loop, so that work done on the first call is not measured.
    auto& corpus = Corpus();
    const auto threads = static_cast<std::size_t>(state.range(0));
    PassFigures total;
    std::size_t routines = 0;
    for (auto _ : state) {
        for (const auto& f : bench::OverCorpus<PassFigures>(threads, AnalyseOne)) {
            total.Visits += f.Visits;
            total.Blocks += f.Blocks;
            total.PassAllocations += f.PassAllocations;
        }
        // Each iteration goes through the whole corpus: 3 iterations over 1,000 routines count as
        // 3,000.
        routines += corpus.All.size();
    }
    state.counters["routines/s"] = benchmark::Counter(static_cast<double>(routines), benchmark::Counter::kIsRate);
    // The floor of 1 keeps an empty corpus from dividing by zero; the figure is then 0.
    state.counters["visits/block"] =
        static_cast<double>(total.Visits) / static_cast<double>(std::max<int64_t>(1, total.Blocks));
    state.counters["allocs/pass"] =
        static_cast<double>(total.PassAllocations) / static_cast<double>(std::max<std::size_t>(1, routines));
    state.counters["routines"] = static_cast<double>(corpus.All.size());
}
// Wall time is needed here: by default the library takes the CPU time of the main thread, which
// leaves out work done on other threads.
BENCHMARK(BM_EngineOverCorpus)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyAndMerge64Locals(benchmark::State& state) {
    std::u16string code = u"<?php function f() {";
    // One assignment per name gives the routine its 64 locals, which the index loop over `b`
    // relies on. The text is pure ASCII, so widening it char by char yields correct UTF-16.
    for (int i = 0; i < 64; ++i) {
        std::string text = " $v" + std::to_string(i) + " = 1;";
        code += std::u16string(text.begin(), text.end());
    }
    code += u" }";
    auto parsed = testing::Parse(code);
    std::unique_ptr<LocalsState> initial;
    auto table = LocalsTable::Create(parsed.Routine(u"f"), nullptr, initial);
    LocalsState a(*initial), b(*initial), target(*initial);
    // Locals 0 to 59 each get a bit of their own, and 60 to 63 take bits 0 to 3 again. The modulo
    // keeps the set bit below bit 60.
    for (int i = 0; i < 64; ++i)
        b.SetVarAt(i, nodes::typeref::TypeRefMask(uint64_t{1} << (i % 60)));
    for (auto _ : state) {
        // Puts `target` back to the same start before each merge. Without it, later iterations
        // would merge `b` into a state that already went through that merge. The time reported is
        // that of both steps.
        target.CopyFrom(a);
        benchmark::DoNotOptimize(target.MergeFrom(b));
    }
}
BENCHMARK(BM_CopyAndMerge64Locals);

void BM_StateAtInLargestRoutines(benchmark::State& state) {
    auto& corpus = Corpus();
    // The twenty routines with the longest bodies.
    std::vector<std::shared_ptr<const IRoutine>> largest;
    // The element is needed for its span, both in the sort and in the queries, so routines without
    // one are left out here.
    for (const auto& routine : corpus.All)
        if (routine->Kind() != RoutineKind::GlobalCode && routine->Element())
            largest.push_back(routine);
    std::sort(largest.begin(), largest.end(), [](const auto& a, const auto& b) {
        return a->Element()->Span().Length() > b->Element()->Span().Length();
    });
    // The minimum matters for a small corpus: resizing up to 20 would append null pointers, which
    // the loop below would dereference.
    largest.resize(std::min<std::size_t>(largest.size(), 20));
    std::vector<double> latencies;
    for (auto _ : state) {
        for (const auto& routine : largest) {
            const syntax::Span span = routine->Element()->Span();
            for (int k = 1; k <= 4; ++k) {
                // Four inner points at fifths of the span: start 100 and length 500 give 200, 300,
                // 400 and 500, never the start or the end. The product is formed in 64 bits so
                // that a long span cannot overflow it.
                const int32_t position =
                    span.Start() + static_cast<int32_t>(static_cast<int64_t>(span.Length()) * k / 5);
                // Each query is timed by itself because percentiles need single samples, while the
                // library only reports the time of a whole iteration.
                const auto started = std::chrono::steady_clock::now();
                auto result = State::AnalyseStateAt(nullptr, position, routine, nullptr, 0);
                benchmark::DoNotOptimize(result.State.get());
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
            }
        }
    }
    // With 240 samples (20 routines, 4 positions, 3 iterations) the median is the sorted entry 120
    // and the 95th percentile entry 228. An empty corpus leaves no samples, hence the check before
    // indexing.
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["p95_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 95 / 100)];
    }
}
BENCHMARK(BM_StateAtInLargestRoutines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Expression inference over every corpus routine: expressions typed per
// second on 1 and 8 threads (through whole analyses, and through the passes
// alone per thread), and allocations per expression in the passes (1 thread:
// the counter is global); the typing of a 10,000-part concatenation and
// `&&` chain next to 20,000 parts, to see that it is linear, and of a fluent
// chain of 5,000 calls, an array literal nested 2,000 deep and a ternary
// chain of 5,000.
// QV_BENCH_FILES limits the corpus.
#include "AllocationCounter.h"
#include "BenchCorpus.h"
#include "FlowTestSupport.h"

#include "flow/RoutineAnalysis.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace quorvale::php;
using namespace quorvale::php::controlflow;
using namespace quorvale::php::controlflow::analysis;

struct TypingFigures {
    std::size_t Expressions = 0;
    std::size_t Mixed = 0;
    double PassSeconds = 0;
    uint64_t PassAllocations = 0;
};

void TypeOne(const std::shared_ptr<const IRoutine>& routine, TypingFigures& figures) {
    AnalysisChain chain;
    auto analysis = State::CreateAnalysis(routine, nullptr, chain);
    State::InitVariables(*analysis->Table, *analysis->Initial, nullptr);
    const uint64_t allocations = quorvale::bench::AllocationCounter::Count();
    const auto started = std::chrono::steady_clock::now();
    analysis->Visitor->AnalyseGraph(*analysis->Graph, *analysis->Initial, false);
    figures.PassSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    figures.PassAllocations += quorvale::bench::AllocationCounter::Count() - allocations;
    testing::ExpressionFigures counted;
    testing::CountExpressions(*routine, analysis->Table->Context(), counted);
    figures.Expressions += counted.Expressions - counted.Unvisited;
    figures.Mixed += counted.Mixed;
}

void BM_ExpressionsOverCorpus(benchmark::State& state) {
    bench::Corpus();
    const auto threads = static_cast<std::size_t>(state.range(0));
    TypingFigures total;
    for (auto _ : state) {
        for (const auto& f : bench::OverCorpus<TypingFigures>(threads, TypeOne)) {
            total.Expressions += f.Expressions;
            total.Mixed += f.Mixed;
            total.PassSeconds += f.PassSeconds;
            total.PassAllocations += f.PassAllocations;
        }
    }
    const auto expressions = static_cast<double>(total.Expressions);
    state.counters["expressions/s"] = benchmark::Counter(expressions, benchmark::Counter::kIsRate);
    // Each thread's passes alone: the rate of one core.
    state.counters["pass expressions/s/thread"] = expressions / std::max(total.PassSeconds, 1e-9);
    if (threads == 1)
        state.counters["allocs/expression"] = static_cast<double>(total.PassAllocations) / std::max(expressions, 1.0);
    state.counters["mixed share"] = static_cast<double>(total.Mixed) / std::max(expressions, 1.0);
    state.counters["expressions"] = expressions / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExpressionsOverCorpus)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string Repeat(const std::string& text, int64_t times) {
    std::string result;
    for (int64_t i = 0; i < times; ++i)
        result += text;
    return result;
}

/// The pass over `function f($a, $b, $o) { $x = <expression>; }`, timed alone.
void TypeLongExpression(benchmark::State& state, const std::string& expression) {
    auto parsed =
        testing::Parse(quorvale::text::Utf8ToUtf16("<?php function f($a, $b, $o) { $x = " + expression + "; }"));
    auto routine = RoutineFactory::CreateRoutine(*parsed.Root().Statements()[0]);
    AnalysisChain chain;
    auto analysis = State::CreateAnalysis(routine, nullptr, chain);
    State::InitVariables(*analysis->Table, *analysis->Initial, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis->Visitor->AnalyseGraph(*analysis->Graph, *analysis->Initial, false));
    state.counters["parts"] = static_cast<double>(state.range(0));
}

void BM_LongConcatenation(benchmark::State& state) {
    TypeLongExpression(state, "$a" + Repeat(" . 'x'", state.range(0) - 1));
}
BENCHMARK(BM_LongConcatenation)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LongAndChain(benchmark::State& state) {
    TypeLongExpression(state, "$a" + Repeat(" && $b", state.range(0) - 1));
}
BENCHMARK(BM_LongAndChain)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FluentChain(benchmark::State& state) {
    TypeLongExpression(state, "$o" + Repeat("->f()", state.range(0)));
}
BENCHMARK(BM_FluentChain)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NestedArray(benchmark::State& state) {
    TypeLongExpression(state, Repeat("[", state.range(0)) + "1" + Repeat("]", state.range(0)));
}
BENCHMARK(BM_NestedArray)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TernaryChain(benchmark::State& state) {
    TypeLongExpression(state, Repeat("($a ? 1 : ", state.range(0) - 1) + "2.5" + Repeat(")", state.range(0) - 1));
}
BENCHMARK(BM_TernaryChain)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Making and printing diagnostics, merged-class member lookups and the
// parentheses rules over the corpus: ns per operation and allocations.
#include "AllocationCounter.h"
#include "CorpusFiles.h"
#include "types/ClassGraphTablesSupport.h"
#include "types/TreeWalkSupport.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"
#include "types/MergedClass.h"
#include "types/MergedFunction.h"
#include "types/SemanticUtils.h"
#include "types/errors/Err.h"
#include "types/nodes/PhpEnvironmentId.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvale::php;
using controlflow::analysis::errors::CommonError;
using controlflow::analysis::errors::Err;
using controlflow::analysis::tables::MergedClass;
using controlflow::analysis::tables::MergedFunction;
using quorvale::bench::AllocationCounter;

// Takes the reading made just before the timed loop and reports the average growth since then.
// Call it right after the loop, or later allocations are counted too.
void CountAllocations(benchmark::State& state, uint64_t before) {
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(AllocationCounter::Count() - before),
                                                     benchmark::Counter::kAvgIterations);
}

// A typical report: one argument that does not fit the small-string buffer.
void BM_MakeDiagnostic(benchmark::State& state) {
    const std::u16string name = u"App\\Http\\Controllers\\UserController";
    const uint64_t before = AllocationCounter::Count();
    for (auto _ : state) {
        // The copy of name is made inside the loop on purpose: each diagnostic gets a string of
        // its own, and the allocation for it belongs to the reported figure.
        CommonError error(Err::UnknownClass(), syntax::Span(10, 20), std::u16string(name));
        benchmark::DoNotOptimize(error);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_MakeDiagnostic);

void BM_PrintDiagnostic(benchmark::State& state) {
    // Built once outside the loop with its four arguments, so only the printing is measured.
    CommonError error(Err::ParameterTypeMismatch(), syntax::Span(10, 20), {u"$user", u"App\\save", u"User", u"null"});
    const uint64_t before = AllocationCounter::Count();
    for (auto _ : state)
        benchmark::DoNotOptimize(error.ToString());
    CountAllocations(state, before);
}
BENCHMARK(BM_PrintDiagnostic);

void BM_MergeOfOneEntry(benchmark::State& state) {
    // The list and its single entry exist before the counter is read, so any allocation reported
    // comes from Merge.
    const std::vector<std::shared_ptr<const nodes::tables::ITableFunction>> one = {
        std::make_shared<testing::FakeMethod>(u"m", nullptr)};
    const uint64_t before = AllocationCounter::Count();
    for (auto _ : state)
        benchmark::DoNotOptimize(MergedFunction::Merge(std::span(one)));
    CountAllocations(state, before);
}
BENCHMARK(BM_MergeOfOneEntry);

void BM_SingleBitSelection(benchmark::State& state) {
    std::vector<std::shared_ptr<const nodes::tables::ITableFunction>> list;
    for (int i = 0; i < 6; ++i)
        list.push_back(std::make_shared<testing::FakeMethod>(u"m", nullptr));
    const uint64_t before = AllocationCounter::Count();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MergedFunction::Merge(std::span<const std::shared_ptr<const nodes::tables::ITableFunction>>(list), 0x10u));
    CountAllocations(state, before);
}
BENCHMARK(BM_SingleBitSelection);

/// A class declared in `parts` places; method "own" only in the first, "shared" in all.
std::shared_ptr<const nodes::tables::ITableType> MergedOf(int parts) {
    // The parts share the name C, as repeated declarations of one class would. For parts = 3 the
    // list holds three types: "shared" is added three times and "own" once, to the first.
    std::vector<std::shared_ptr<const nodes::tables::ITableType>> list;
    for (int i = 0; i < parts; ++i) {
        auto type = std::make_shared<testing::FakeType>(u"C");
        if (i == 0)
            type->AddMethod(u"own");
        type->AddMethod(u"shared");
        list.push_back(type);
    }
    return MergedClass::Merge(std::span<const std::shared_ptr<const nodes::tables::ITableType>>(list));
}

void BM_MergedClassLookup(benchmark::State& state) {
    // The first argument is the number of parts; the second picks the method, 0 for "own" and 1
    // for "shared". Merging is done before the counter is read, so only GetMethod is measured.
    const auto merged = MergedOf(static_cast<int>(state.range(0)));
    const syntax::Name name(state.range(1) ? u"shared" : u"own");
    const uint64_t before = AllocationCounter::Count();
    for (auto _ : state)
        benchmark::DoNotOptimize(merged->GetMethod(name));
    CountAllocations(state, before);
    state.SetLabel(state.range(1) ? "every part answers" : "one part answers");
}
// The product gives four runs: (2, 0), (2, 1), (3, 0) and (3, 1).
BENCHMARK(BM_MergedClassLookup)->ArgsProduct({{2, 3}, {0, 1}});

// One iteration judges every pair of the corpus on one core; the files are
// parsed one at a time (the whole corpus's trees would not fit a shared
// machine), and only the judging is timed.
void BM_ParenthesesOfTheCorpus(benchmark::State& state) {
    const std::vector<std::string> files = quorvale::testing::CorpusFiles();
    const nodes::environments::PhpEnvironmentId level{u"PHP", {}, quorvale::text::Version::TryParse(u"8.2")};
    std::size_t pairs = 0;
    std::size_t flagged = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        // Reset for each iteration, so the counters set after the loop describe one pass over the
        // corpus, not a sum of several.
        pairs = flagged = 0;
        allocations = 0;
        std::chrono::nanoseconds judging{0};
        for (const std::string& path : files) {
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto unit = syntax::CodeSourceUnit::ParseCode(quorvale::text::Utf8ToUtf16(bytes), u"c.php");
            if (!unit->Ast())
                continue;
            // Collected before the counter and the clock are read, so finding the pairs is not
            // charged to the judging. The pointers lead into the tree of unit, which lives until
            // the end of this loop body.
            const auto found = quorvale::php::testing::ParenthesesOf(unit->Ast());
            const uint64_t before = AllocationCounter::Count();
            const auto start = std::chrono::steady_clock::now();
            for (const auto* pair : found)
                flagged += controlflow::analysis::helpers::SemanticUtils::IsUnnecessary(*pair, level);
            judging += std::chrono::steady_clock::now() - start;
            // Added up file by file, because one difference over the whole pass would include what
            // reading and parsing allocate.
            allocations += AllocationCounter::Count() - before;
            pairs += found.size();
        }
        // Manual timing needs this call in each iteration; it passes on the judging time alone.
        state.SetIterationTime(std::chrono::duration<double>(judging).count());
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["flagged"] = static_cast<double>(flagged);
    // A plain total for the pass, unlike the per-operation average that CountAllocations reports.
    state.counters["allocs"] = static_cast<double>(allocations);
}
BENCHMARK(BM_ParenthesesOfTheCorpus)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

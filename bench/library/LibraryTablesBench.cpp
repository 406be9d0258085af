// The library of the default books: loading and merging the 58 books into one
// node on one thread and on all cores, the core book alone, and the first
// 1,000 lookups on a fresh node (which build its name maps), with the
// process's peak memory. Run one benchmark per process (--benchmark_filter)
// for a peak that belongs to that benchmark alone.
#include "library/nodes/ManualNodes.h"
#include "library/provider/LibraryNodesProvider.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::library;

namespace {

std::vector<std::u16string> DefaultBooks() {
    std::vector<std::u16string> names;
    for (std::u16string_view name : ManualNodes::DefaultBooks())
        names.emplace_back(name);
    return names;
}

void ReportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void ReportNode(benchmark::State& state, const LibraryNode& library) {
    state.counters["declarations"] =
        static_cast<double>(library.Functions().size() + library.Types().size() + library.Constants().size());
    state.counters["arena_MB"] = static_cast<double>(library.BytesAllocated()) / (1024.0 * 1024.0);
}

// Threads: 1, or 0 for every core.
void BM_GetNodeForDefaultBooks(benchmark::State& state) {
    const auto books = DefaultBooks();
    LibraryNodesProvider provider;
    std::shared_ptr<const LibraryNode> library;
    for (auto _ : state) {
        library = provider.GetNodeForBooks(books, u"en", static_cast<unsigned>(state.range(0)));
        benchmark::DoNotOptimize(library.get());
    }
    ReportNode(state, *library);
    state.counters["threads"] =
        state.range(0) ? static_cast<double>(state.range(0)) : std::thread::hardware_concurrency();
    ReportPeakMemory(state);
}
BENCHMARK(BM_GetNodeForDefaultBooks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetNodeForDefaultAlone(benchmark::State& state) {
    const std::vector<std::u16string> books{u"default"};
    LibraryNodesProvider provider;
    std::shared_ptr<const LibraryNode> library;
    for (auto _ : state) {
        library = provider.GetNodeForBooks(books, u"en");
        benchmark::DoNotOptimize(library.get());
    }
    ReportNode(state, *library);
    ReportPeakMemory(state);
}
BENCHMARK(BM_GetNodeForDefaultAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 lookups on a node just made, spread over functions, classes and
// constants: the first of each kind builds that kind's map.
void BM_FirstThousandLookups(benchmark::State& state) {
    const auto books = DefaultBooks();
    LibraryNodesProvider provider;
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = provider.GetNodeForBooks(books, u"en");
        std::vector<syntax::QualifiedName> functions, types, constants;
        for (std::size_t i = 0; i < 334; ++i)
            functions.push_back(library->Functions()[i * 7 % library->Functions().size()]->QualifiedName());
        for (std::size_t i = 0; i < 333; ++i)
            types.push_back(library->Types()[i * 3 % library->Types().size()]->QualifiedName());
        for (std::size_t i = 0; i < 333; ++i)
            constants.push_back(library->Constants()[i * 11 % library->Constants().size()]->QualifiedName());
        state.ResumeTiming();
        for (const auto& name : functions)
            found += library->GetFunction(name) != nullptr;
        for (const auto& name : types)
            found += library->GetClass(name) != nullptr;
        for (const auto& name : constants)
            found += library->GetConstant(name) != nullptr;
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
    state.counters["found_per_pass"] =
        state.iterations() ? static_cast<double>(found) / static_cast<double>(state.iterations()) : 0.0;
    ReportPeakMemory(state);
}
BENCHMARK(BM_FirstThousandLookups)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

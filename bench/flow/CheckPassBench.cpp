// The diagnostic pass over the corpus beside the table-aware pass alone, in
// the same run on 8 threads: every package as a project of its own files
// over the built-in library, PHP 8.2, flags 43; each file's routines typed
// by the plain visitor, then checked by the check visitor (a second pass
// where the first asks for one, on both sides). The passes alternate five
// times; reported are the medians: the overhead of the check pass, its
// diagnostics per second, and the allocations it makes beyond the plain
// pass per diagnostic and per routine. QV_BENCH_FILES limits the analysed
// files (the tables keep every file of a package).
#include "AllocationCounter.h"
#include "CheckCorpusSupport.h"
#include "IntrinsicFlowSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace quorvale::php;
using namespace quorvale::php::controlflow::analysis;
using Clock = std::chrono::steady_clock;
using quorvale::bench::AllocationCounter;

struct Unit {
    std::shared_ptr<nodes::AstSourceUnit> Source;
    std::shared_ptr<const nodes::tables::ITables> Tables;
    std::size_t Routines = 0;
};

struct Loaded {
    std::vector<std::shared_ptr<testing::LibraryFlowProject>> Projects;
    std::vector<Unit> Units;
};

Loaded& Corpus() {
    static Loaded loaded = [] {
        Loaded result;
        std::size_t step = 1;
        const auto packages = testing::CorpusPackages();
        if (const char* text = std::getenv("QV_BENCH_FILES")) {
            std::size_t all = 0;
            for (const auto& [name, files] : packages)
                all += files.size();
            step = std::max<std::size_t>(1, all / std::max<std::size_t>(1, std::strtoul(text, nullptr, 10)));
        }
        std::size_t index = 0;
        for (const auto& [name, files] : packages) {
            auto project = testing::LibraryFlowProject::Create();
            testing::SetPhpVersion(*project, u"8.2");
            for (const std::string& file : files)
                project->AddFile(file);
            const auto tables = project->Tables();
            for (const auto& unit : project->Units())
                if (index++ % step == 0)
                    result.Units.push_back({unit, tables, testing::EveryRoutine(*unit).size()});
            result.Projects.push_back(std::move(project));
        }
        return result;
    }();
    return loaded;
}

struct Pass {
    double Seconds = 0;
    uint64_t Allocations = 0;
    std::size_t Diagnostics = 0;
};

/// Counts what each completed walk reports, keeping nothing: the pass's
/// own allocations are what the benchmark counts.
class CountingHandler final : public errors::IErrorsHandler {
public:
    void HandleErrors(const IRoutine&, std::span<const errors::CommonError> errors) override {
        Reported += errors.size();
    }
    std::size_t Reported = 0;
};

/// Every unit on `threads` threads, with the checks or the plain visitor.
Pass RunPass(const std::vector<Unit>& units, std::size_t threads, bool checks) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> diagnostics{0};
    const uint64_t allocated = AllocationCounter::Count();
    const auto started = Clock::now();
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            testing::ExpressionFigures figures;
            CountingHandler handler;
            for (std::size_t i; (i = next.fetch_add(1)) < units.size();) {
                const Unit& unit = units[i];
                if (checks)
                    testing::CheckEveryRoutine(unit.Source, unit.Tables, 43, handler);
                else
                    for (const auto& routine : testing::EveryRoutine(*unit.Source))
                        testing::TypeRoutineOver(routine, unit.Tables, figures, testing::Passes::AsAsked);
            }
            diagnostics += handler.Reported;
        });
    for (auto& worker : workers)
        worker.join();
    return {std::chrono::duration<double>(Clock::now() - started).count(), AllocationCounter::Count() - allocated,
            diagnostics.load()};
}

template <typename Field>
double Median(std::vector<Pass> passes, Field field) {
    std::sort(passes.begin(), passes.end(),
              [&](const Pass& a, const Pass& b) { return field(a) < field(b); });
    return field(passes[passes.size() / 2]);
}

void BM_CheckPassCorpus(benchmark::State& state) {
    const auto threads = static_cast<std::size_t>(state.range(0));
    const auto& corpus = Corpus();
    // Callees typed on demand are kept between passes: one warm-up pass of
    // each kind, so neither side pays for the first typing of the corpus.
    RunPass(corpus.Units, threads, false);
    RunPass(corpus.Units, threads, true);
    std::vector<Pass> plain, checked;
    for (auto _ : state)
        for (int round = 0; round < 5; ++round) {
            plain.push_back(RunPass(corpus.Units, threads, false));
            checked.push_back(RunPass(corpus.Units, threads, true));
        }
    const auto seconds = [](const Pass& p) { return p.Seconds; };
    const auto allocations = [](const Pass& p) { return static_cast<double>(p.Allocations); };
    const double plainSeconds = Median(plain, seconds);
    const double checkedSeconds = Median(checked, seconds);
    const double diagnostics = static_cast<double>(checked.front().Diagnostics);
    state.counters["files"] = static_cast<double>(corpus.Units.size());
    state.counters["plain_s"] = plainSeconds;
    state.counters["checked_s"] = checkedSeconds;
    state.counters["overhead_%"] = 100 * (checkedSeconds / plainSeconds - 1);
    state.counters["diagnostics"] = diagnostics;
    state.counters["diagnostics_per_s"] = diagnostics / checkedSeconds;
    const double extra = Median(checked, allocations) - Median(plain, allocations);
    state.counters["extra_allocations_per_diagnostic"] = diagnostics > 0 ? extra / diagnostics : 0;
    // Most routines report nothing: what the check pass adds per routine
    // tells its fixed cost apart from the cost of the diagnostics.
    std::size_t routines = 0;
    for (const Unit& unit : corpus.Units)
        routines += unit.Routines;
    state.counters["routines"] = static_cast<double>(routines);
    state.counters["extra_allocations_per_routine"] = routines > 0 ? extra / static_cast<double>(routines) : 0;
}
BENCHMARK(BM_CheckPassCorpus)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

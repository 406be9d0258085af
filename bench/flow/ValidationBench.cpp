// Validation at level 8.2 of the whole corpus on 1 and 8 threads: MB per
// second, and the time beside parsing the same files in the same run (the
// goal is under a quarter of the parse). QV_BENCH_FILES limits the corpus.
#include "CorpusFiles.h"

#include "flow/validation/AnalysisDriverFactory.h"
#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/PhpNodesFactory.h"
#include "text/Utf.h"
#include "text/Version.h"
#include "types/ClassRefGraph.h"
#include "types/errors/ErrorSink.h"
#include "types/nodes/TableInterfaces.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using namespace quorvale::php;
using Clock = std::chrono::steady_clock;

// The sources as UTF-16, read on the first call and kept for the whole process. The benchmark
// calls this before its loop, so neither file reading nor conversion is in the times, and the
// workers only read the list.
std::vector<std::u16string>& Sources() {
    static std::vector<std::u16string> sources = [] {
        std::vector<std::u16string> result;
        auto files = quorvale::testing::CorpusFiles();
        std::size_t limit = files.size();
        // A number above the corpus size changes nothing. Zero, or text that does not start with a
        // number, gives a limit of 0 and an empty list.
        if (const char* text = std::getenv("QV_BENCH_FILES"))
            limit = std::min<std::size_t>(limit, std::strtoul(text, nullptr, 10));
        // Spreads a limited sample over the corpus instead of taking its head: 1,000 files with a
        // limit of 100 give step 10 and the files 0, 10, 20 up to 990. A limit of 0 must not reach
        // the division.
        const std::size_t step = limit ? std::max<std::size_t>(1, files.size() / limit) : 1;
        for (std::size_t i = 0; i < files.size() && result.size() < limit; i += step) {
            std::ifstream in(files[i], std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The limit counts kept files, so one dropped here is made up for by a later one while
            // there are any left.
            if (quorvale::text::IsValidUtf8(bytes))
                result.push_back(quorvale::text::Utf8ToUtf16(bytes));
        }
        return result;
    }();
    return sources;
}

// Each worker adds to an instance of its own, so no locking is needed.
struct Figures {
    double ParseSeconds = 0;
    double ValidateSeconds = 0;
    std::size_t Units = 0;
    std::size_t Reports = 0;
};

// Takes one source through both stages and adds their times separately. Called from several
// threads at once, so everything it changes is local, per thread or in the caller's `figures`.
void ParseAndValidate(const std::u16string& code, Figures& figures) {
    auto start = Clock::now();
    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<nodes::AstSourceUnit> unit;
    std::unique_ptr<nodes::PhpNodesFactory> factory;
    nodes::AstHelpers::CreateUnit(code, u"/bench/file.php", &sink, unit, factory, syntax::LanguageFeatures::PhpLevel82);
    unit->Parse(*factory, sink);
    // Counted as parsing, because the clock is read only after it.
    nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
    auto parsed = Clock::now();
    figures.ParseSeconds += std::chrono::duration<double>(parsed - start).count();
    // Without a tree the source adds its parse time but no validation time, and is not counted as
    // a unit.
    if (!unit->Ast())
        return;
    // One graph per thread, as the analysis keeps them.
    thread_local auto graph = controlflow::ClassRefGraph::Get(std::make_shared<nodes::tables::EmptyTables>());
    quorvale::text::Version version;
    version.Major = 8;
    version.Minor = 2;
    // Declared before the visitor, which is given a pointer to it, so it is destroyed after the
    // visitor.
    std::vector<controlflow::analysis::errors::CommonError> errors;
    auto visitor = nodes::validation::AnalysisDriverFactory::CreatePhpAnalysisVisitor(version, graph, true);
    visitor->SetErrors(&errors);
    visitor->VisitGlobalCode(*unit->Ast());
    figures.ValidateSeconds += std::chrono::duration<double>(Clock::now() - parsed).count();
    figures.Units++;
    figures.Reports += errors.size();
}

void BM_ValidationOverCorpus(benchmark::State& state) {
    const auto& sources = Sources();
    const auto threads = static_cast<std::size_t>(state.range(0));
    double bytes = 0;
    for (const auto& s : sources)
        bytes += static_cast<double>(s.size());
    Figures total;
    for (auto _ : state) {
        // Sized before the threads start and not resized while they run, so each worker's
        // reference to its slot stays valid.
        std::vector<Figures> figures(threads);
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> workers;
        // `t` is captured by value because it changes while the workers run; everything else
        // outlives them and is shared by reference.
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                // fetch_add hands each index to exactly one worker, so a slow file does not hold
                // up the others. With 3 files and 8 threads, 0 to 2 are worked on, and the values
                // 3 to 10 each end one worker.
                for (std::size_t i; (i = next.fetch_add(1)) < sources.size();)
                    ParseAndValidate(sources[i], figures[t]);
            });
        // The slots may be read only after every worker has ended, and `figures` and `next` must
        // not go out of scope before that.
        for (auto& worker : workers)
            worker.join();
        for (const auto& f : figures) {
            total.ParseSeconds += f.ParseSeconds;
            total.ValidateSeconds += f.ValidateSeconds;
            total.Units += f.Units;
            total.Reports += f.Reports;
        }
    }
    // The seconds add up over all iterations while `bytes` covers the corpus once, so the rates
    // multiply by this. The file and report counts are divided by it to give figures for one pass.
    const double iterations = static_cast<double>(state.iterations());
    // Per thread-second of validation: the rate one thread sustains.
    state.counters["validate_MB/s"] = bytes * iterations / (1024 * 1024) / std::max(1e-9, total.ValidateSeconds);
    state.counters["parse_MB/s"] = bytes * iterations / (1024 * 1024) / std::max(1e-9, total.ParseSeconds);
    // Both times come from the same run, so the machine's speed largely cancels out: 2 s of
    // validation beside 10 s of parsing gives 0.2, under the goal of 0.25.
    state.counters["validate/parse"] = total.ValidateSeconds / std::max(1e-9, total.ParseSeconds);
    state.counters["files"] = static_cast<double>(total.Units) / iterations;
    state.counters["reports"] = static_cast<double>(total.Reports) / iterations;
}
// One iteration is already a full pass over the sources, and wall time is used because the work
// happens on the worker threads.
BENCHMARK(BM_ValidationOverCorpus)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

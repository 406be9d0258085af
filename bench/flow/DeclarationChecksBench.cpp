// The declaration checks over the corpus of /usr/share/php: classes per
// second, and the allocations one class costs beyond the member map, which
// comes from a pool. QV_BENCH_FILES limits the corpus (default every file).
#include "AllocationCounter.h"
#include "CorpusFiles.h"
#include "FlowTestSupport.h"
#include "validation/ValidationTestSupport.h"

#include "flow/validation/TypeAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "types/errors/CommonErrorSink.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace quorvale::php::nodes::validation {
namespace {

struct Types {
    std::shared_ptr<testing::CorpusTables> Tables;
    std::vector<std::shared_ptr<const TypeNode>> All;
};

// Built on the first call and kept for the rest of the process, so parsing stays outside the timed
// loop as long as the caller fetches the corpus before it.
Types& Corpus() {
    static Types corpus = [] {
        Types result;
        std::vector<std::shared_ptr<AstSourceUnit>> units;
        // Lower-cased names, held once each, so a name declared in several files gives at most one
        // entry in `All`.
        std::set<std::u16string> names;
        auto files = quorvale::testing::CorpusFiles();
        std::size_t limit = files.size();
        // The variable can only lower the limit. Text that isn't a number reads as 0 and leaves
        // the corpus empty.
        if (const char* text = std::getenv("QV_BENCH_FILES"))
            limit = std::min<std::size_t>(limit, std::strtoul(text, nullptr, 10));
        // The limit counts parsed units, not files looked at: with a limit of 2, a file outside
        // the folder and one that fails to parse are passed over, and the next two that parse are
        // taken.
        for (std::size_t i = 0; i < files.size() && units.size() < limit; ++i) {
            if (files[i].rfind("/usr/share/php/", 0) != 0)
                continue;
            auto unit = controlflow::analysis::testing::ParseCorpusFile(files[i]);
            if (!unit)
                continue;
            if (auto root = GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit)))
                for (const auto& type : root->Types())
                    names.insert(testing::Lower(type->QualifiedName().ToString()));
            units.push_back(std::move(unit));
        }
        result.Tables = std::make_shared<testing::CorpusTables>();
        // A second loop, because `Add` takes the names of the whole corpus, which are complete
        // only once every unit has been read.
        for (auto& unit : units)
            result.Tables->Add(unit, names);
        for (const auto& name : names)
            if (auto type = result.Tables->Find(name))
                result.All.push_back(type);
        return result;
    }();
    return corpus;
}

void BM_TypeAnalysisPerClass(benchmark::State& state) {
    Types& corpus = Corpus();
    controlflow::analysis::helpers::CommonErrorSink sink;
    TypeAnalysis analysis(corpus.Tables, false, &sink);
    // A first round warms the graph's caches and the pool.
    for (const auto& type : corpus.All)
        analysis.Analyse(*type);
    uint64_t allocations = 0;
    std::size_t classes = 0;
    for (auto _ : state) {
        const uint64_t before = quorvale::bench::AllocationCounter::Count();
        for (const auto& type : corpus.All) {
            // Emptied before each type, so reports don't pile up over the rounds; this also drops
            // what the warm-up left.
            sink.Clear();
            analysis.Analyse(*type);
        }
        allocations += quorvale::bench::AllocationCounter::Count() - before;
        classes += corpus.All.size();
    }
    state.counters["classes"] = static_cast<double>(corpus.All.size());
    state.counters["classes/s"] = benchmark::Counter(static_cast<double>(classes), benchmark::Counter::kIsRate);
    // Averaged over all rounds: 3 rounds of 1000 types with 6000 allocations give 2. An empty
    // corpus gives 0 instead of dividing by zero.
    state.counters["allocs/class"] = classes ? static_cast<double>(allocations) / static_cast<double>(classes) : 0;
}
BENCHMARK(BM_TypeAnalysisPerClass)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quorvale::php::nodes::validation

// The declaration nodes of the whole corpus: time and bytes to build every
// file's nodes and member arrays, per declaration and per source byte; and
// the cost of `GetMethod` and `GetField` lookups, with their allocations.
// QV_BENCH_FILES limits the number of corpus files (every n-th is taken).
#include "AllocationCounter.h"
#include "CorpusFiles.h"

#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/FieldNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/MethodNode.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/TypeNode.h"
#include "text/Utf.h"
#include "types/errors/ErrorSink.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using namespace quorvale::php;
using nodes::GlobalCodeNode;

struct Corpus {
    // The lookup lists keep raw pointers to types in these units, so units must not be removed
    // once LookupSet has run.
    std::vector<std::unique_ptr<nodes::AstSourceUnit>> Units;
    double SourceBytes = 0;
    double TreeBytes = 0;
};

// Bytes malloc has handed out and not got back, as glibc reports them for the process. The
// difference of two readings is what the code in between kept; temporaries already freed drop out.
std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

/// Every corpus file parsed once (the sample when QV_BENCH_FILES is set).
Corpus& Parsed() {
    // Parsed on the first call and shared by all benchmarks here. Only the trees are made at this
    // point; the declaration nodes are left to BuildAll, which is what gets measured.
    static Corpus corpus = [] {
        Corpus result;
        std::vector<std::string> files = quorvale::testing::CorpusFiles();
        std::size_t limit = files.size();
        if (const char* text = std::getenv("QV_BENCH_FILES"))
            limit = std::min<std::size_t>(limit, std::strtoul(text, nullptr, 10));
        // For 100 files and a limit of 30 the step is 3, so indexes 0, 3, up to 87 are taken if
        // none is skipped. A limit of zero gives a step of 1 and the loop ends at once.
        const std::size_t step = limit ? files.size() / limit : 1;
        // Taken after the file list was built, so the list is not counted as tree memory.
        const std::size_t before = HeapInUse();
        for (std::size_t i = 0; i < files.size() && result.Units.size() < limit; i += step ? step : 1) {
            std::ifstream in(files[i], std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!quorvale::text::IsValidUtf8(bytes))
                continue;
            // Source bytes are the file's own (UTF-8) bytes.
            result.SourceBytes += static_cast<double>(bytes.size());
            std::u16string code = quorvale::text::Utf8ToUtf16(bytes);
            controlflow::analysis::errors::ErrorSink sink;
            std::unique_ptr<nodes::AstSourceUnit> unit;
            std::unique_ptr<nodes::PhpNodesFactory> factory;
            nodes::AstHelpers::CreateUnit(std::move(code), quorvale::text::Utf8ToUtf16(files[i]), &sink, unit, factory,
                                          syntax::LanguageFeatures::PhpLevel84);
            unit->Parse(*factory, sink);
            nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
            if (unit->Ast())
                result.Units.push_back(std::move(unit));
        }
        // Read after the loop, when the last file's buffers, sink and factory are gone and only
        // what the units keep is left.
        result.TreeBytes = static_cast<double>(HeapInUse() - before);
        return result;
    }();
    return corpus;
}

/// Builds the nodes and member arrays of every file; counts declarations.
int64_t BuildAll(const Corpus& corpus) {
    // Asking for a member array is what builds it, so the size() calls below do the real work and
    // the sum is a by-product. A second run over the same units finds the arrays already there and
    // merely counts.
    int64_t declarations = 0;
    for (const auto& unit : corpus.Units) {
        const GlobalCodeNode& root = GlobalCodeNode::GetNode(*unit->Ast());
        declarations += static_cast<int64_t>(root.Functions().size() + root.Constants().size());
        for (const auto& type : root.Types()) {
            // The 1 is the type itself: a class with three methods, two fields and one constant
            // adds 7.
            declarations +=
                1 + static_cast<int64_t>(type->Methods().size() + type->Fields().size() + type->Constants().size());
        }
    }
    return declarations;
}

void BM_NodesOfTheCorpus(benchmark::State& state) {
    Corpus& corpus = Parsed();
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        // The clock starts after the heap reading and stops before the next one, so the cost of
        // mallinfo2 stays out of the time.
        auto start = std::chrono::steady_clock::now();
        int64_t declarations = BuildAll(corpus);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double bytes = static_cast<double>(HeapInUse() - before);
        state.SetIterationTime(seconds);
        state.counters["files"] = static_cast<double>(corpus.Units.size());
        state.counters["declarations"] = static_cast<double>(declarations);
        // 0.05 seconds for 1,000,000 declarations give 50 ns each. An empty corpus divides by 1.
        state.counters["ns_per_declaration"] = seconds * 1e9 / static_cast<double>(declarations ? declarations : 1);
        state.counters["bytes_per_declaration"] = bytes / static_cast<double>(declarations ? declarations : 1);
        state.counters["node_bytes_per_source_byte"] = bytes / corpus.SourceBytes;
        state.counters["tree_bytes_per_source_byte"] = corpus.TreeBytes / corpus.SourceBytes;
    }
}
// Exactly one iteration, because the nodes stay built and a second one would time almost nothing.
// For the same reason this has to run before the lookup benchmarks, whose LookupSet calls BuildAll
// on the same corpus.
BENCHMARK(BM_NodesOfTheCorpus)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The names are stored ready for use, so the timed loop doesn't have to make them. The type
// pointers belong to the units in Parsed.
struct Lookups {
    std::vector<std::pair<const nodes::TypeNode*, syntax::Name>> Methods;
    std::vector<std::pair<const nodes::TypeNode*, syntax::VariableName>> Fields;
};

const Lookups& LookupSet() {
    static const Lookups lookups = [] {
        Lookups result;
        Corpus& corpus = Parsed();
        // Builds every node and array up front, so that the lookups are not charged for
        // construction.
        BuildAll(corpus);
        for (const auto& unit : corpus.Units)
            for (const auto& type : GlobalCodeNode::GetNode(*unit->Ast()).Types()) {
                for (const auto& method : type->Methods())
                    result.Methods.emplace_back(type.get(), method->MemberName());
                // GetField takes a VariableName, so the field's name is converted here, once,
                // instead of on each timed lookup.
                for (const auto& field : type->Fields())
                    result.Fields.emplace_back(type.get(), syntax::VariableName(field->Name().View()));
            }
        return result;
    }();
    return lookups;
}

/// Looks the names up in turn, each in its own type; counts allocations.
template <class Pairs, class Lookup>
void RunLookups(benchmark::State& state, const Pairs& pairs, Lookup lookup) {
    // The loop reads pairs[0] before it checks the index, so an empty list has to stop here.
    if (pairs.empty()) {
        state.SkipWithError("no such members in the corpus");
        return;
    }
    std::size_t i = 0;
    // The lookup set is an argument and therefore complete by now; its allocations fall before
    // this reading.
    const uint64_t allocationsBefore = quorvale::bench::AllocationCounter::Count();
    for (auto _ : state) {
        const auto& [type, name] = pairs[i];
        benchmark::DoNotOptimize(lookup(*type, name));
        // Starts again after the last pair: three pairs are visited as 0, 1, 2, 0. One iteration
        // is one lookup, however large the corpus is.
        if (++i == pairs.size())
            i = 0;
    }
    state.counters["allocations_per_lookup"] =
        static_cast<double>(quorvale::bench::AllocationCounter::Count() - allocationsBefore) /
        static_cast<double>(state.iterations());
}

// Each name comes from the type it is looked up in, so this measures names that the type declares
// and says nothing about the cost of a miss.
void BM_GetMethod(benchmark::State& state) {
    RunLookups(state, LookupSet().Methods,
               [](const nodes::TypeNode& type, const syntax::Name& name) { return type.GetMethod(name); });
}
BENCHMARK(BM_GetMethod);

void BM_GetField(benchmark::State& state) {
    RunLookups(state, LookupSet().Fields,
               [](const nodes::TypeNode& type, const syntax::VariableName& name) { return type.GetField(name); });
}
BENCHMARK(BM_GetField);

} // namespace

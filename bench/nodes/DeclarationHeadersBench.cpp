// Hover texts over the corpus: the header of every method, and the summary
// of every class with "@inheritdoc" resolved through the class graph; time
// and allocations per call (the returned text is one of them).
// QV_BENCH_FILES limits the number of corpus files (every n-th is taken).
#include "../tests/nodes/FakeProjects.h"
#include "AllocationCounter.h"
#include "CorpusFiles.h"

#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/NodeHelpers.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/TypeNode.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/errors/ErrorSink.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using namespace quorvale::php;

/// The corpus classes by name, as a project's tables offer them, with the
/// one class graph a project keeps for the calling thread.
class CorpusTables final : public nodes::tables::ITablesWithClassGraph, public nodes::tables::EmptyTables {
public:
    // Builds the graph on the first call and returns the same one afterwards. The field is mutable
    // because the method is const, and nothing locks it, so calls have to stay on one thread.
    std::shared_ptr<controlflow::ClassRefGraph> SharedGraph() const override {
        // The aliasing constructor with an empty owner gives a pointer to this object that counts
        // no references. An owning pointer kept by the graph would form a cycle with graph_; in
        // exchange, the graph must not be used after these tables are gone.
        if (!graph_)
            graph_ = std::make_shared<controlflow::ClassRefGraph>(
                std::shared_ptr<const nodes::tables::ITables>(std::shared_ptr<void>(), this));
        return graph_;
    }
    // A constant is enough, because types are added only while the corpus loads, before a
    // benchmark asks for anything.
    int32_t Version() const override { return 1; }
    // Names are compared exactly, in the form ToString gives them; a class outside the corpus
    // gives null.
    std::shared_ptr<const nodes::tables::ITableType> GetClass(const syntax::QualifiedName& name) const override {
        auto found = types_.find(name.ToString());
        return found == types_.end() ? nullptr : found->second;
    }

    // emplace keeps the first entry, so when two files declare the same class name, lookups find
    // the one loaded first. The later declaration is still listed in Corpus::Types.
    void Add(std::shared_ptr<const nodes::TypeNode> type) { types_.emplace(type->QualifiedName().ToString(), type); }

private:
    std::unordered_map<std::u16string, std::shared_ptr<const nodes::tables::ITableType>> types_;
    mutable std::shared_ptr<controlflow::ClassRefGraph> graph_;
};

struct Corpus {
    // Owns the trees that the raw pointers in Methods and Types point into, so the units have to
    // live as long as those lists are used.
    std::vector<std::shared_ptr<nodes::AstSourceUnit>> Units;
    std::vector<const nodes::IFunctionNode*> Methods;
    std::vector<const nodes::TypeNode*> Types;
    std::shared_ptr<CorpusTables> Tables = std::make_shared<CorpusTables>();
    std::shared_ptr<nodes::testing::FakeProject> Project;
};

// The function-local static loads the corpus on the first call, and both benchmarks then share it.
// Each calls this before its timed loop, so parsing is never part of a result.
Corpus& Loaded() {
    static Corpus corpus = [] {
        Corpus result;
        result.Project = std::make_shared<nodes::testing::FakeProject>(std::nullopt, result.Tables);
        std::vector<std::string> files = quorvale::testing::CorpusFiles();
        std::size_t limit = files.size();
        if (const char* text = std::getenv("QV_BENCH_FILES"))
            limit = std::min<std::size_t>(limit, std::strtoul(text, nullptr, 10));
        // With 1000 files and a limit of 300 the step is 3, so indexes 0, 3, 6 and so on are read
        // until 300 units are kept. The limit counts kept units, so a skipped file is made up for
        // by a later one while files remain. The test for zero avoids a division by zero.
        const std::size_t step = limit ? std::max<std::size_t>(files.size() / limit, 1) : 1;
        for (std::size_t i = 0; i < files.size() && result.Units.size() < limit; i += step) {
            std::ifstream in(files[i], std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!quorvale::text::IsValidUtf8(bytes))
                continue;
            controlflow::analysis::errors::ErrorSink sink;
            std::unique_ptr<nodes::AstSourceUnit> unit;
            std::unique_ptr<nodes::PhpNodesFactory> factory;
            nodes::AstHelpers::CreateUnit(quorvale::text::Utf8ToUtf16(bytes), quorvale::text::Utf8ToUtf16(files[i]),
                                          &sink, unit, factory, syntax::LanguageFeatures::PhpLevel84);
            unit->Parse(*factory, sink);
            nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
            // A unit without a tree is dropped here, before any pointer into it is handed out.
            if (!unit->Ast())
                continue;
            std::shared_ptr<nodes::AstSourceUnit> shared(std::move(unit));
            shared->SetProject(result.Project);
            const auto& root = nodes::GlobalCodeNode::GetNode(*shared->Ast());
            for (const auto& type : root.Types()) {
                result.Types.push_back(type.get());
                // The table entry points at the type but shares ownership of the whole unit, since
                // the type is part of the tree and can't be freed by itself.
                result.Tables->Add(std::shared_ptr<const nodes::TypeNode>(shared, type.get()));
                for (const auto& method : type->Methods())
                    result.Methods.push_back(method.get());
            }
            result.Units.push_back(std::move(shared));
        }
        return result;
    }();
    return corpus;
}

void ReportAllocations(benchmark::State& state, uint64_t before, int64_t calls) {
    // Read the counter first: filling in the state's counters below may allocate too, and that
    // must not count towards the calls.
    const uint64_t allocations = quorvale::bench::AllocationCounter::Count() - before;
    // 5000 allocations over 1000 calls give 5. With no calls the divisor is 1, which avoids
    // dividing by zero.
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(calls ? calls : 1));
    state.SetItemsProcessed(calls);
}

void BM_HoverHeadersOfEveryMethod(benchmark::State& state) {
    const Corpus& corpus = Loaded();
    // The member arrays and doc blocks are built once, outside the measurement.
    for (const nodes::IFunctionNode* method : corpus.Methods)
        benchmark::DoNotOptimize(nodes::NodeHelpers::ConstructNodeHeader(*method, false, nullptr, nullptr));
    int64_t calls = 0;
    const uint64_t before = quorvale::bench::AllocationCounter::Count();
    // One iteration goes through all methods, so the reported time is for a pass over the corpus,
    // while the allocation counter is per method.
    for (auto _ : state)
        for (const nodes::IFunctionNode* method : corpus.Methods) {
            benchmark::DoNotOptimize(nodes::NodeHelpers::ConstructNodeHeader(*method, false, nullptr, nullptr));
            ++calls;
        }
    ReportAllocations(state, before, calls);
}
BENCHMARK(BM_HoverHeadersOfEveryMethod)->Unit(benchmark::kMillisecond);

void BM_TryResolveSummaryOfEveryClass(benchmark::State& state) {
    const Corpus& corpus = Loaded();
    quorvale::text::SharedString summary;
    // An untimed pass first, so that what is built on demand, such as the graph in SharedGraph,
    // exists before allocations are counted.
    for (const nodes::TypeNode* type : corpus.Types)
        nodes::NodeHelpers::TryResolveSummary(type, corpus.Project.get(), summary);
    int64_t calls = 0, resolved = 0;
    const uint64_t before = quorvale::bench::AllocationCounter::Count();
    for (auto _ : state)
        for (const nodes::TypeNode* type : corpus.Types) {
            // Adds one when a summary was found and nothing otherwise, so 300 hits in 1200 calls
            // are reported as 0.25.
            resolved += nodes::NodeHelpers::TryResolveSummary(type, corpus.Project.get(), summary);
            ++calls;
        }
    ReportAllocations(state, before, calls);
    state.counters["with summary"] = benchmark::Counter(static_cast<double>(resolved) / static_cast<double>(calls));
}
BENCHMARK(BM_TryResolveSummaryOfEveryClass)->Unit(benchmark::kMillisecond);

} // namespace

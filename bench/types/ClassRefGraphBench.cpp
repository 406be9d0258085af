// The class graph over the classes of /usr/share/php (dumped by
// tools/oracles/class_hierarchy.php): IsAssignableFrom by name over every
// ancestor pair and as many non-ancestor pairs, GetAssignableFrom with
// mixins, and GetMethod on first and on cached lookup: nanoseconds and
// allocations per query, and heap bytes per node. A cached lookup, hit or
// miss, should allocate nothing.

#include "AllocationCounter.h"

#include "types/ClassGraphTablesSupport.h"
#include "types/ClassRefGraph.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace quorvale::php;
using namespace quorvale::php::testing;
using controlflow::ClassRefGraph;
using quorvale::bench::AllocationCounter;

// Names runs parallel to Dump.Classes. In both pair lists the first name is the would-be ancestor
// and the second the class tested against it, the order in which IsAssignableFrom takes them.
struct Corpus {
    ClassDump Dump;
    std::shared_ptr<FakeTables> Tables;
    std::vector<syntax::QualifiedName> Names;
    std::vector<std::pair<syntax::QualifiedName, syntax::QualifiedName>> Ancestors;
    std::vector<std::pair<syntax::QualifiedName, syntax::QualifiedName>> Unrelated;
    /// (class, method name): every name an ancestor declares, and as many
    /// names no class has.
    std::vector<std::pair<syntax::QualifiedName, syntax::Name>> Lookups;
};

const Corpus& GetCorpus() {
    // Built once, on the first call, and shared unchanged by the benchmarks. They fetch it before
    // their timed loops, so running the dump script is not measured.
    static const Corpus corpus = [] {
        Corpus c;
        c.Dump = ReadClassDump(RunClassDumpScript());
        // Every eighth class names a mixin, so that mixin walks have work.
        std::mt19937 random(26);
        for (std::size_t i = 0; i < c.Dump.Classes.size(); ++i)
            c.Names.push_back(Qn(c.Dump.Classes[i].Name));
        c.Tables = TablesFromDump(c.Dump);
        // Mixins go onto tables that already exist, and before any graph is built over them. With
        // 20 classes, those at indexes 0, 8 and 16 get one; the pick is random and may be the
        // class itself.
        for (std::size_t i = 0; i < c.Dump.Classes.size(); i += 8) {
            const auto& mixin = c.Dump.Classes[random() % c.Dump.Classes.size()].Name;
            c.Tables->MutableType(c.Dump.Classes[i].Name)->Mixin(mixin, 4);
        }
        std::uniform_int_distribution<std::size_t> pick(0, c.Names.size() - 1);
        for (const DumpedClass& d : c.Dump.Classes) {
            // Ancestors for which the tables hold no type are left out, so both sides of a pair
            // can be looked up.
            for (const auto& a : d.Ancestors)
                if (c.Tables->Type(a))
                    c.Ancestors.emplace_back(Qn(a), Qn(d.Name));
            for (const auto& m : d.Methods)
                c.Lookups.emplace_back(Qn(d.Name), syntax::Name(m));
            // This adds one lookup per class that is meant to miss, next to those for the methods
            // the dump lists.
            c.Lookups.emplace_back(Qn(d.Name), syntax::Name(u"noSuchMethod"));
        }
        // Random pairs are drawn and rejected until this list is as long as Ancestors. Only one
        // direction is excluded: if B extends A, the pair (A, B) is refused, but (B, A) is kept,
        // because A is not assignable to B by ancestry. The same pair may be drawn twice.
        while (c.Unrelated.size() < c.Ancestors.size()) {
            const auto& a = c.Dump.Classes[pick(random)];
            const auto& b = c.Dump.Classes[pick(random)];
            if (std::find(a.Ancestors.begin(), a.Ancestors.end(), b.Name) == a.Ancestors.end() && a.Name != b.Name)
                c.Unrelated.emplace_back(Qn(b.Name), Qn(a.Name));
        }
        return c;
    }();
    return corpus;
}

// Makes a new graph over the shared tables and asks for each class once, so that creating nodes is
// done before a caller starts timing. No method is looked up here, which leaves that part for the
// benchmarks.
std::unique_ptr<ClassRefGraph> WarmGraph(const Corpus& c) {
    auto graph = std::make_unique<ClassRefGraph>(c.Tables);
    for (const auto& name : c.Names)
        (*graph)[name];
    return graph;
}

// Calls op with indexes 0 to count - 1 and starts over: with count 3 it sees 0, 1, 2, 0. op(0)
// runs before the wrap test, so count must be at least 1.
template <class Op>
void Measure(benchmark::State& state, std::size_t count, Op op) {
    std::size_t i = 0;
    const uint64_t before = AllocationCounter::Count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(i));
        if (++i == count)
            i = 0;
    }
    // kAvgIterations divides the total by the iterations run: 500 allocations over 1000 iterations
    // show as 0.5.
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(AllocationCounter::Count() - before),
                                                     benchmark::Counter::kAvgIterations);
}

void BM_IsAssignableFromAncestor(benchmark::State& state) {
    const Corpus& c = GetCorpus();
    auto graph = WarmGraph(c);
    Measure(state, c.Ancestors.size(),
            [&](std::size_t i) { return graph->IsAssignableFrom(c.Ancestors[i].first, c.Ancestors[i].second); });
    state.counters["pairs"] = static_cast<double>(c.Ancestors.size());
}
BENCHMARK(BM_IsAssignableFromAncestor);

void BM_IsAssignableFromNonAncestor(benchmark::State& state) {
    const Corpus& c = GetCorpus();
    auto graph = WarmGraph(c);
    Measure(state, c.Unrelated.size(),
            [&](std::size_t i) { return graph->IsAssignableFrom(c.Unrelated[i].first, c.Unrelated[i].second); });
}
BENCHMARK(BM_IsAssignableFromNonAncestor);

void BM_GetAssignableFromWithMixins(benchmark::State& state) {
    const Corpus& c = GetCorpus();
    auto graph = WarmGraph(c);
    Measure(state, c.Names.size(), [&](std::size_t i) {
        // The span views one name in place, so passing the argument allocates nothing and the
        // count reflects the query.
        return graph->GetAssignableFrom(std::span<const syntax::QualifiedName>(&c.Names[i], 1), true).size();
    });
}
BENCHMARK(BM_GetAssignableFromWithMixins);

void BM_GetMethodFirstLookup(benchmark::State& state) {
    const Corpus& c = GetCorpus();
    auto graph = WarmGraph(c);
    std::size_t i = 0;
    const uint64_t before = AllocationCounter::Count();
    for (auto _ : state) {
        const auto& [cls, method] = c.Lookups[i];
        benchmark::DoNotOptimize((*graph)[cls].GetMethod(method, false, *graph));
        if (++i == c.Lookups.size()) {
            // Every key has been asked: start over on a graph with empty caches.
            state.PauseTiming();
            // The assignment destroys the old graph as well; both that and the warming happen
            // while the timer is paused. The lookup keys live in the corpus and stay valid.
            graph = WarmGraph(c);
            i = 0;
            state.ResumeTiming();
        }
    }
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(AllocationCounter::Count() - before),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GetMethodFirstLookup);

void BM_GetMethodCachedLookup(benchmark::State& state) {
    const Corpus& c = GetCorpus();
    auto graph = WarmGraph(c);
    std::vector<controlflow::ClassRefNode*> nodes;
    for (const auto& [cls, method] : c.Lookups) {
        nodes.push_back(&(*graph)[cls]);
        // Asks each question once before timing, so the measured calls repeat a lookup already
        // made. nodes[i] belongs to c.Lookups[i], which lets the timed lambda go straight to the
        // node without finding the class by name.
        nodes.back()->GetMethod(method, false, *graph);
    }
    Measure(state, c.Lookups.size(),
            [&](std::size_t i) { return nodes[i]->GetMethod(c.Lookups[i].second, false, *graph).Node; });
    state.counters["lookups"] = static_cast<double>(c.Lookups.size());
}
BENCHMARK(BM_GetMethodCachedLookup);

void BM_BytesPerNode(benchmark::State& state) {
    const Corpus& c = GetCorpus();
    double bytes = 0;
    for (auto _ : state) {
        // uordblks is the number of heap bytes in use. The graph of the previous iteration was
        // destroyed at the end of the loop body and the corpus was built earlier, so the
        // difference belongs to the new graph.
        const std::size_t before = mallinfo2().uordblks;
        auto graph = WarmGraph(c);
        bytes = static_cast<double>(mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(graph.get());
    }
    // bytes holds the figure of the last iteration, not a sum over all of them.
    state.counters["bytes/node"] = bytes / static_cast<double>(c.Names.size());
    state.counters["nodes"] = static_cast<double>(c.Names.size());
}
BENCHMARK(BM_BytesPerNode)->Iterations(3);

} // namespace

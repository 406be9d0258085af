// QualifiedName equality and hashing: nanoseconds per operation and
// allocations per operation (the goal is none). The names are made once, in
// the shapes real code uses (one to five segments), each compared with a copy
// parsed separately in other letter case (texts compared, not pointers), with
// a copy sharing its storage, and with a name that differs in its last segment.

#include "AllocationCounter.h"

#include "syntax/QualifiedName.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using quorvale::bench::AllocationCounter;
using quorvale::php::syntax::QualifiedName;

struct Names {
    // copies share the parts array and texts of `left`.
    std::vector<QualifiedName> left, copies, sameInOtherCase, differentLast;
};

std::u16string UpperAscii(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    return text;
}

const Names& TestNames() {
    static const Names names = [] {
        const std::u16string segments[] = {u"Illuminate",
                                           u"Support",
                                           u"Collection",
                                           u"Symfony",
                                           u"Component",
                                           u"HttpFoundation",
                                           u"Request",
                                           u"PHPUnit",
                                           u"Framework",
                                           u"TestCase",
                                           u"Doctrine",
                                           u"ORM",
                                           u"EntityManagerInterface",
                                           u"App",
                                           u"Models"};
        constexpr std::size_t count = std::size(segments);
        Names result;
        for (std::size_t i = 0; i < 1024; ++i) {
            std::size_t length = 1 + i % 5;
            std::u16string text, other;
            for (std::size_t k = 0; k < length; ++k) {
                if (k > 0)
                    text += u'\\';
                text += segments[(i * 7 + k * 3) % count];
            }
            other = text + u"X";
            result.left.push_back(QualifiedName::Parse(text, false));
            result.copies.push_back(result.left.back());
            result.sameInOtherCase.push_back(QualifiedName::Parse(UpperAscii(text), false));
            result.differentLast.push_back(QualifiedName::Parse(other, false));
        }
        return result;
    }();
    return names;
}

// Runs `op` over the names and reports allocations per operation.
template <class Op>
void Measure(benchmark::State& state, Op op) {
    const Names& names = TestNames();
    const std::size_t count = names.left.size();
    std::size_t i = 0;
    uint64_t before = AllocationCounter::Count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(names, i));
        i = (i + 1) % count;
    }
    uint64_t allocations = AllocationCounter::Count() - before;
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_QualifiedNameEqualIgnoringCase(benchmark::State& state) {
    Measure(state, [](const Names& n, std::size_t i) { return n.left[i] == n.sameInOtherCase[i]; });
}
BENCHMARK(BM_QualifiedNameEqualIgnoringCase);

void BM_QualifiedNameEqualSameArray(benchmark::State& state) {
    Measure(state, [](const Names& n, std::size_t i) { return n.left[i] == n.copies[i]; });
}
BENCHMARK(BM_QualifiedNameEqualSameArray);

void BM_QualifiedNameNotEqual(benchmark::State& state) {
    Measure(state, [](const Names& n, std::size_t i) { return n.left[i] == n.differentLast[i]; });
}
BENCHMARK(BM_QualifiedNameNotEqual);

void BM_QualifiedNameHash(benchmark::State& state) {
    Measure(state, [](const Names& n, std::size_t i) { return n.left[i].GetHashCode(); });
}
BENCHMARK(BM_QualifiedNameHash);

void BM_QualifiedNameSetLookup(benchmark::State& state) {
    static const std::unordered_set<QualifiedName> set(TestNames().left.begin(), TestNames().left.end());
    Measure(state, [](const Names& n, std::size_t i) { return set.count(n.sameInOtherCase[i]); });
}
BENCHMARK(BM_QualifiedNameSetLookup);

} // namespace

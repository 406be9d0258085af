// Type masks: unions, intersections and kind tests (one AND against a mask
// the table keeps), `GetTypeIndex` in a full table, lookups of existing
// entries, imports of nested generic and array masks, and `ToString` of
// typical masks: nanoseconds and allocations per operation. Unions, tests and
// lookups of existing entries should allocate nothing.

#include "AllocationCounter.h"

#include "types/ArrayTypeRefWithKeys.h"
#include "types/GenericClassTypeRef.h"
#include "types/LambdaTypeRef.h"
#include "types/PrimitiveTypeRef.h"
#include "types/TypeRefContext.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using quorvale::bench::AllocationCounter;
using namespace quorvale::php::controlflow::typeref;
using quorvale::php::syntax::QualifiedName;

// Times operations on type masks and on the tables that give their bits meaning. A benchmark
// builds its tables first and then passes a lambda to Measure, which runs the timing loop and
// turns the shared allocation counter into a per-iteration figure. TypicalTable supplies a
// rotation of eight masks, FullTable a table for lookups by type, and NestedSource a nested mask
// for imports. Imports pass the source table along with the mask, because the mask is read against
// it.
QualifiedName Name(std::u16string_view text) {
    return QualifiedName::Parse(text, false);
}

// Reads the allocation counter just before and just after the loop, so whatever the caller built
// earlier stays out of the figure.
template <class Op>
void Measure(benchmark::State& state, Op op) {
    const uint64_t before = AllocationCounter::Count();
    for (auto _ : state)
        op();
    // kAvgIterations divides by the iteration count: 3000 allocations in 1000 iterations show as
    // 3, a single one-off as 0.001.
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(AllocationCounter::Count() - before),
                                                     benchmark::Counter::kAvgIterations);
}

// A routine's table: primitives, a few classes, arrays, a shape, a callable.
struct TypicalTable {
    TypeRefContext t;
    std::vector<TypeRefMask> masks;
    TypeRefMask i, s, n, foo, bar, ints, shape, box, lambda;

    // Parts come before the types that use them: the shape needs the int and string masks, Box
    // needs int and Foo.
    TypicalTable() {
        i = t.GetIntTypeMask();
        s = t.GetStringTypeMask();
        n = t.GetNullTypeMask();
        foo = t.GetTypeMask(t.CreateClassTypeRef(Name(u"App\\Models\\Foo")));
        bar = t.GetTypeMask(t.CreateClassTypeRef(Name(u"Bar")));
        ints = t.GetArrayTypeMask(i);
        const TypeRefContext::KeyedItem items[] = {{u"id", {}, i}, {u"name", {}, s}};
        // The explicit span picks the overload for keyed items, giving array{id: int, name:
        // string}; the single-mask call above gives int[].
        shape = t.GetArrayTypeMask(std::span<const TypeRefContext::KeyedItem>(items));
        const TypeRefMask arguments[] = {i, foo};
        box = t.GetTypeMask(t.CreateClassTypeRef(Name(u"Box"), arguments));
        const LambdaTypeRef::ParameterEntry parameters[] = {{u"a", 0, i}, {std::nullopt, 0, s}};
        lambda = t.GetTypeMask(LambdaTypeRef::Create(&t, t.GetBooleanTypeMask(), TypeRefMask::Mixed(), parameters));
        // Keep exactly eight entries: the benchmarks index with & 7, so a shorter list would be
        // read past its end and a ninth entry never used.
        masks = {i | n, foo | bar, ints, shape, box | n, lambda, s | i, TypeRefMask::Mixed()};
    }
};

void BM_TypeMaskUnion(benchmark::State& state) {
    TypicalTable table;
    std::size_t k = 0;
    Measure(state, [&] {
        // Pairs a mask with the one three places on, wrapping round: k = 6 joins entry 6
        // (string|int) with entry 1 (Foo|Bar).
        TypeRefMask m = table.masks[k & 7] | table.masks[(k + 3) & 7];
        benchmark::DoNotOptimize(m);
        ++k;
    });
}
BENCHMARK(BM_TypeMaskUnion);

void BM_TypeMaskIntersection(benchmark::State& state) {
    TypicalTable table;
    std::size_t k = 0;
    Measure(state, [&] {
        // Offsets 5 and 3 add up to 8, so these are the union benchmark's eight pairs with the
        // operands swapped: k = 0 takes entries 0 and 5, which the union reaches at k = 5.
        TypeRefMask m = table.masks[k & 7] & table.masks[(k + 5) & 7];
        benchmark::DoNotOptimize(m);
        ++k;
    });
}
BENCHMARK(BM_TypeMaskIntersection);

// Five kind tests per iteration.
void BM_TypeMaskKindTests(benchmark::State& state) {
    TypicalTable table;
    const TypeRefContext& t = table.t;
    std::size_t k = 0;
    Measure(state, [&] {
        const TypeRefMask m = table.masks[k++ & 7];
        benchmark::DoNotOptimize(t.IsObject(m));
        benchmark::DoNotOptimize(t.IsArray(m));
        benchmark::DoNotOptimize(t.IsString(m));
        benchmark::DoNotOptimize(t.IsInteger(m));
        benchmark::DoNotOptimize(t.IsNull(m));
    });
}
BENCHMARK(BM_TypeMaskKindTests);

struct FullTable {
    TypeRefContext t;
    std::vector<ITypeRefPtr> equalToLast, missing;
    FullTable() {
        for (int k = 0; k < 62; ++k) {
            // The first letter is k % 26 and the second k / 26, so names run ClassAa to ClassZa,
            // then ClassAb, and none repeats.
            const std::u16string name = u"App\\Entity\\Class" +
                                        std::u16string(1, static_cast<char16_t>(u'A' + k % 26)) +
                                        std::u16string(1, static_cast<char16_t>(u'a' + k / 26));
            t.AddToContext(
                k % 2 ? t.CreateClassTypeRef(Name(name))
                      : std::make_shared<GenericClassTypeRef>(Name(name), std::vector<TypeRefMask>{TypeRefMask(1)}));
        }
        // Equals the type of the last pass: k = 61 gives 61 % 26 = 9 (J) and 61 / 26 = 2 (c), and
        // an odd k makes a plain class. If the loop bound or the naming changes, this name must
        // follow, or the lookup becomes a miss.
        equalToLast.push_back(t.CreateClassTypeRef(Name(u"App\\Entity\\ClassJc")));
        missing.push_back(t.CreateClassTypeRef(Name(u"App\\Entity\\Other")));
    }
};

void BM_TypeMaskGetTypeIndexFullTableLast(benchmark::State& state) {
    FullTable full;
    const ITypeRef& probe = *full.equalToLast.front();
    Measure(state, [&] { benchmark::DoNotOptimize(full.t.GetTypeIndex(probe)); });
}
BENCHMARK(BM_TypeMaskGetTypeIndexFullTableLast);

void BM_TypeMaskGetTypeIndexFullTableMiss(benchmark::State& state) {
    FullTable full;
    const ITypeRef& probe = *full.missing.front();
    Measure(state, [&] { benchmark::DoNotOptimize(full.t.GetTypeIndex(probe)); });
}
BENCHMARK(BM_TypeMaskGetTypeIndexFullTableMiss);

void BM_TypeMaskExistingPrimitive(benchmark::State& state) {
    TypicalTable table;
    // The table's constructor has already asked for both masks, so neither is a first request. One
    // iteration covers two lookups.
    Measure(state, [&] {
        benchmark::DoNotOptimize(table.t.GetIntTypeMask());
        benchmark::DoNotOptimize(table.t.GetNullTypeMask());
    });
}
BENCHMARK(BM_TypeMaskExistingPrimitive);

void BM_TypeMaskExistingClassReference(benchmark::State& state) {
    TypicalTable table;
    const ITypeRefPtr probe = table.t.CreateClassTypeRef(Name(u"Bar"));
    Measure(state, [&] { benchmark::DoNotOptimize(table.t.GetTypeMask(probe)); });
}
BENCHMARK(BM_TypeMaskExistingClassReference);

// Box<Pair<Foo, int[]>, array{id: int, tags: string[]}>|Foo[]|null
struct NestedSource {
    TypeRefContext t;
    TypeRefMask mask;
    NestedSource() {
        const TypeRefMask foo = t.GetTypeMask(t.CreateClassTypeRef(Name(u"App\\Foo")));
        const TypeRefMask ints = t.GetArrayTypeMask(t.GetIntTypeMask());
        const TypeRefMask pairArguments[] = {foo, ints};
        const TypeRefMask pair = t.GetTypeMask(t.CreateClassTypeRef(Name(u"Pair"), pairArguments));
        const TypeRefContext::KeyedItem items[] = {{u"id", {}, t.GetIntTypeMask()},
                                                   {u"tags", {}, t.GetArrayTypeMask(t.GetStringTypeMask())}};
        const TypeRefMask shape = t.GetArrayTypeMask(std::span<const TypeRefContext::KeyedItem>(items));
        const TypeRefMask boxArguments[] = {pair, shape};
        // Foo occurs inside Pair and as the element of Foo[], and int in int[] and in the shape,
        // so an import meets the same types by several paths.
        mask = t.GetTypeMask(t.CreateClassTypeRef(Name(u"Box"), boxArguments)) | t.GetArrayTypeMask(foo) |
               t.GetNullTypeMask();
    }
};

void BM_TypeMaskImportNestedIntoFreshTable(benchmark::State& state) {
    NestedSource source;
    Measure(state, [&] {
        // A new table in each iteration, so its construction and destruction count in the time and
        // the allocations.
        TypeRefContext target;
        benchmark::DoNotOptimize(target.AddToContext(source.t, source.mask, 0));
    });
}
BENCHMARK(BM_TypeMaskImportNestedIntoFreshTable);

void BM_TypeMaskImportNestedAgain(benchmark::State& state) {
    NestedSource source;
    TypeRefContext target;
    // Fills the target beforehand, so that the loop measures repeat imports and not the first one.
    target.AddToContext(source.t, source.mask, 0);
    Measure(state, [&] { benchmark::DoNotOptimize(target.AddToContext(source.t, source.mask, 0)); });
}
BENCHMARK(BM_TypeMaskImportNestedAgain);

void BM_TypeMaskImportPlainClassesAgain(benchmark::State& state) {
    TypicalTable source;
    TypeRefContext target;
    // Holds no generic or array type, so there are no nested masks to carry over.
    const TypeRefMask mask = source.foo | source.bar | source.i | source.n;
    target.AddToContext(source.t, mask, 0);
    Measure(state, [&] { benchmark::DoNotOptimize(target.AddToContext(source.t, mask, 0)); });
}
BENCHMARK(BM_TypeMaskImportPlainClassesAgain);

void BM_TypeMaskToString(benchmark::State& state) {
    TypicalTable table;
    std::size_t k = 0;
    Measure(state, [&] {
        // The figures average over the eight masks, so allocations per operation can be
        // fractional.
        benchmark::DoNotOptimize(table.t.ToString(table.masks[k++ & 7], false, false, true, 2, nullptr, 2));
    });
}
BENCHMARK(BM_TypeMaskToString);

void BM_TypeMaskToStringNullable(benchmark::State& state) {
    TypicalTable table;
    const TypeRefMask mask = table.i | table.n;
    Measure(state, [&] { benchmark::DoNotOptimize(table.t.ToString(mask, false, false, true, 2)); });
}
BENCHMARK(BM_TypeMaskToStringNullable);

} // namespace

// Looking up the library's texts by culture, and the help addresses of every
// declaration of the "default" book: nanoseconds and heap allocations per
// call. A lookup that finds its key in the first table it tries should
// allocate nothing.
#include "library/manual/ManualProvider.h"
#include "library/nodes/LibraryTypeNode.h"
#include "library/nodes/PhpManualDocRefProvider.h"
#include "library/resources/PhpManual.h"
#include "text/resources/DocumentationCulture.h"

#include "../../tests/library/LibraryNodesSupport.h"
#include "../types/AllocationCounter.h"

#include <benchmark/benchmark.h>

using namespace quorvale::php;
using namespace quorvale::php::library;

namespace {

// Measures time and heap allocations of text lookups and of help address queries. The culture
// lookups share one helper that sets the culture, adds a German table with a single key, and
// counts allocations around the loop only; the callers choose culture and key to decide whether
// that table can answer. The culture is global state that stays set afterwards, while the added
// table is removed.
void Lookup(benchmark::State& state, std::u16string_view culture, std::u16string_view key) {
    resources::DocumentationCulture::Set(culture);
    resources::PhpManual::ResourceManager().SetCultureTable(u"de", {{u"magic_constant_line", u"Zeile."}});
    std::size_t before = quorvale::bench::AllocationCounter::Count();
    for (auto _ : state)
        benchmark::DoNotOptimize(resources::PhpManual::GetString(key));
    // The average is computed here, so the counter carries no flags: 2,000 allocations over 1,000
    // iterations are shown as 2.
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(quorvale::bench::AllocationCounter::Count() - before) /
                           static_cast<double>(state.iterations()));
    resources::PhpManual::ResourceManager().RemoveCultureTable(u"de");
}

void BM_LookupNeutral(benchmark::State& state) {
    Lookup(state, u"en-US", u"magic_constant_line");
}
BENCHMARK(BM_LookupNeutral);

// The key is the one in the added table, so the lookup can be answered from the culture's own
// texts.
void BM_LookupInCulture(benchmark::State& state) {
    Lookup(state, u"de", u"magic_constant_line");
}
BENCHMARK(BM_LookupInCulture);

// The added table is for de and lacks this key, so a lookup that starts at de-DE cannot be
// answered from it and has to go on to other texts.
void BM_LookupFallbackFromSubculture(benchmark::State& state) {
    Lookup(state, u"de-DE", u"magic_constant_dir");
}
BENCHMARK(BM_LookupFallbackFromSubculture);

void BM_LookupComposedKey(benchmark::State& state) {
    resources::DocumentationCulture::Set(u"en-US");
    std::size_t before = quorvale::bench::AllocationCounter::Count();
    // The key is passed in two parts, so the caller builds no joined string; an allocation counted
    // here comes from within the lookup.
    for (auto _ : state)
        benchmark::DoNotOptimize(resources::PhpManual::GetString(u"php_keyword_", u"instanceof"));
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(quorvale::bench::AllocationCounter::Count() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LookupComposedKey);

void BM_HelpUriOfDefaultBook(benchmark::State& state) {
    auto content = manual::ManualProvider::GetManual(u"default");
    if (!content) {
        state.SkipWithError("no default book");
        return;
    }
    auto provider = std::make_shared<PhpManualDocRefProvider>();
    auto library = testing::BuildLibrary(*content, u"en", true, u"default", provider);
    // These are raw pointers, so the library has to stay alive until the loop is done.
    std::vector<const nodes::INode*> all;
    for (const auto* node : library->Functions())
        all.push_back(node);
    for (const auto* node : library->Constants())
        all.push_back(node);
    for (const auto* type : library->Types()) {
        all.push_back(type);
        for (const auto& method : type->Methods())
            all.push_back(method.get());
    }
    // Taken after the library and the list are built, so their allocations are not counted.
    std::size_t before = quorvale::bench::AllocationCounter::Count();
    quorvale::text::SharedString uri;
    for (auto _ : state)
        for (const nodes::INode* node : all) {
            provider->TryGetHelpUri(*node, uri);
            benchmark::DoNotOptimize(uri);
        }
    // One iteration asks for every node once: 10 iterations over 5,000 nodes are 50,000 calls.
    double calls = static_cast<double>(state.iterations()) * static_cast<double>(all.size());
    state.counters["nodes"] = static_cast<double>(all.size());
    // The inverted rate is time divided by calls, in seconds: 0.01 s for 50,000 calls gives 2e-7,
    // which is 200 ns.
    state.counters["ns_per_call"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_call"] =
        static_cast<double>(quorvale::bench::AllocationCounter::Count() - before) / calls;
}
BENCHMARK(BM_HelpUriOfDefaultBook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

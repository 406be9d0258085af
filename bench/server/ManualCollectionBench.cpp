// The manual selection: selecting the default books and every extension book
// (time until the library is published, its arena and the process's peak
// memory), finding a declaration by its "phpmanual://" address, generating
// the page of the largest class of the core book, and reading back the page
// just generated. Run one benchmark per process (--benchmark_filter) for a
// peak that belongs to that benchmark alone.
#include "library/nodes/ManualNodes.h"
#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/PackageStubCache.h"
#include "server/manual/PhpManualCollection.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::languageserver;

namespace {

library::PackageStubCache& Cache() {
    static library::PackageStubCache cache(std::filesystem::temp_directory_path() / "qv-manual-bench");
    return cache;
}

void ReportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void SelectBooks(benchmark::State& state, const std::vector<std::u16string>& books) {
    library::LibraryNodesProvider provider;
    PhpManualCollection collection(provider, Cache());
    for (auto _ : state)
        benchmark::DoNotOptimize(collection.SetStubs(books, true));
    const auto root = collection.Roots().at(0);
    state.counters["books"] = static_cast<double>(books.size());
    state.counters["declarations"] =
        static_cast<double>(root->Functions().size() + root->Types().size() + root->Constants().size());
    state.counters["arena_MB"] = static_cast<double>(root->BytesAllocated()) / (1024.0 * 1024.0);
    ReportPeakMemory(state);
}

void BM_SetStubsDefaultBooks(benchmark::State& state) {
    std::vector<std::u16string> books;
    for (std::u16string_view name : library::ManualNodes::DefaultBooks())
        books.emplace_back(name);
    SelectBooks(state, books);
}
BENCHMARK(BM_SetStubsDefaultBooks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SetStubsEveryExtension(benchmark::State& state) {
    SelectBooks(state, library::LibraryNodesProvider::AllReferencedExtensionsNames());
}
BENCHMARK(BM_SetStubsEveryExtension)->Unit(benchmark::kMillisecond)->UseRealTime();

// The core book selected, with the addresses of some of its declarations.
struct CoreBook {
    library::LibraryNodesProvider provider;
    PhpManualCollection collection{provider, Cache()};
    const nodes::ITypeNode* largest = nullptr;

    CoreBook() {
        collection.SetStubs({u"default"}, false);
        std::size_t most = 0;
        for (const auto* type : collection.Roots().at(0)->Types()) {
            std::size_t members = type->Methods().size() + type->Fields().size() + type->Constants().size();
            if (members > most) {
                most = members;
                largest = type;
            }
        }
    }
    std::u16string AddressOf(const nodes::INode* node) const {
        std::u16string uri;
        PhpManualCollection::TryGetPhpManualUri(node, uri);
        return uri;
    }
};

CoreBook& Core() {
    static CoreBook core;
    return core;
}

// 0: a function page ("function."), 1: a class page ("class."), 2: a method
// of the largest class (every type's members are searched first).
void BM_TryGetNodeByAddress(benchmark::State& state) {
    CoreBook& core = Core();
    const auto root = core.collection.Roots().at(0);
    const nodes::INode* node = root->Functions().back();
    if (state.range(0) == 1)
        node = core.largest;
    else if (state.range(0) == 2)
        node = core.largest->Methods().back().get();
    const std::u16string uri = core.AddressOf(node);
    for (auto _ : state)
        benchmark::DoNotOptimize(core.collection.TryGetNode(uri));
    state.SetLabel(std::string(uri.begin(), uri.end()));
}
BENCHMARK(BM_TryGetNodeByAddress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_GenerateCodeOfLargestClass(benchmark::State& state) {
    CoreBook& core = Core();
    std::size_t length = 0;
    for (auto _ : state) {
        int32_t line = 0;
        auto code = PhpManualCollection::GenerateCode(core.largest, line);
        length = code ? code->size() : 0;
        benchmark::DoNotOptimize(code);
    }
    state.counters["code_chars"] = static_cast<double>(length);
    state.SetLabel(std::string(core.largest->Name().View().begin(), core.largest->Name().View().end()));
}
BENCHMARK(BM_GenerateCodeOfLargestClass)->Unit(benchmark::kMillisecond);

// The editor opens the page it was just given: answered from the last page.
void BM_OpenThePageJustGiven(benchmark::State& state) {
    CoreBook& core = Core();
    std::u16string uri;
    int32_t line = 0;
    core.collection.TryGetPhpManualUri(core.largest, uri, line);
    for (auto _ : state) {
        std::u16string code;
        benchmark::DoNotOptimize(core.collection.TryGetNode(uri, code, line));
    }
}
BENCHMARK(BM_OpenThePageJustGiven)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

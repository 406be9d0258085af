// Building the declaration nodes of the embedded books from contents already
// read: the "default" book alone and all books, on one thread, with the
// arena bytes per declaration and the process's peak memory.
#include "library/manual/ManualProvider.h"

#include "../../tests/library/LibraryNodesSupport.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::library;

namespace {

// Measures turning book contents into declaration nodes. All contents are read once into a static
// list, which the benchmarks fetch before their loops, so reading and decompression are not timed.
// Each pass builds its libraries, then takes the declaration count and arena size that the report
// divides into bytes per declaration.
struct ReadBook {
    std::u16string Name;
    manual::model::Content Content;
};

const std::vector<ReadBook>& AllBooks() {
    static const std::vector<ReadBook> books = [] {
        std::vector<ReadBook> all;
        // A book that yields no content stays in the list with an empty one, so the list has one
        // entry per name.
        for (const std::u16string& name : manual::ManualProvider::GetBookNames())
            all.push_back({name, manual::ManualProvider::GetManual(name).value_or(manual::model::Content{})});
        return all;
    }();
    return books;
}

std::size_t CountDeclarations(const LibraryNode& library) {
    std::size_t count = library.Functions().size() + library.Constants().size() + library.Types().size();
    for (const nodes::ITypeNode* type : library.Types()) {
        // The reference cast throws if a type node is not a LibraryTypeNode. A type with 3
        // methods, 1 field and 2 constants adds 6 here, on top of the 1 already counted for
        // itself.
        const auto& node = dynamic_cast<const LibraryTypeNode&>(*type);
        count += node.OwnMethods().size() + node.OwnFields().size() + node.OwnConstants().size();
    }
    return count;
}

void Report(benchmark::State& state, std::size_t declarations, std::size_t bytes) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["declarations"] = static_cast<double>(declarations);
    // Without declarations the counter is left out, which avoids a division by zero; 1,000,000
    // bytes over 5,000 declarations give 200.
    if (declarations)
        state.counters["arena_bytes_per_decl"] = static_cast<double>(bytes) / static_cast<double>(declarations);
}

void BM_BuildDefaultBook(benchmark::State& state) {
    const manual::model::Content* content = nullptr;
    // The pointer leads into the static list, so it stays valid for the whole run.
    for (const ReadBook& book : AllBooks())
        if (book.Name == u"default")
            content = &book.Content;
    if (!content) {
        state.SkipWithError("no default book");
        return;
    }
    std::size_t declarations = 0, bytes = 0;
    for (auto _ : state) {
        auto library = testing::BuildLibrary(*content, u"en", true, u"default");
        declarations = CountDeclarations(*library);
        bytes = library->BytesAllocated();
        benchmark::DoNotOptimize(library.get());
    }
    Report(state, declarations, bytes);
}
BENCHMARK(BM_BuildDefaultBook)->Unit(benchmark::kMillisecond);

void BM_BuildAllBooks(benchmark::State& state) {
    const auto& books = AllBooks();
    std::size_t declarations = 0, bytes = 0;
    for (auto _ : state) {
        // The sums start again in each pass, so the report shows one pass and does not grow with
        // the number of iterations.
        declarations = bytes = 0;
        // Holds every library until the pass ends, so the peak memory covers all books built side
        // by side.
        std::vector<std::shared_ptr<LibraryNode>> libraries;
        libraries.reserve(books.size());
        for (const ReadBook& book : books) {
            libraries.push_back(testing::BuildLibrary(book.Content, u"en", true, book.Name));
            declarations += CountDeclarations(*libraries.back());
            bytes += libraries.back()->BytesAllocated();
        }
        benchmark::DoNotOptimize(libraries.data());
    }
    state.counters["books"] = static_cast<double>(books.size());
    Report(state, declarations, bytes);
}
BENCHMARK(BM_BuildAllBooks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

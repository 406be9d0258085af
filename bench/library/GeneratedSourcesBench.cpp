// The generated sources of every declaration of the "default" book, asked
// through the declarations' spans as go-to-definition asks: the first write
// into an empty folder, and the rewrite of unchanged declarations, which
// should write nothing. Time per file and bytes written.
#include "library/nodes/GeneratedSourcesFolder.h"
#include "library/nodes/LibraryNode.h"
#include "library/provider/LibraryNodesProvider.h"
#include "text/Utf.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::library;

namespace {

// Asks every function, constant and type of the default book for its span and file name, and
// measures on disk what that wrote. The book is loaded once and kept for the whole process, so the
// raw declaration pointers taken from it stay valid in both benchmarks. Each benchmark points the
// sources folder at a temporary root, opens the declarations and then reads file stamps. The root
// must be set before the first open, and the stamps read before it is destroyed.
const LibraryNode& DefaultBook() {
    static const std::shared_ptr<const LibraryNode> library = [] {
        static LibraryNodesProvider provider;
        std::shared_ptr<const LibraryNode> book;
        provider.TryGetBook(u"default", book);
        return book;
    }();
    return *library;
}

// One declaration per generated file: the global declarations and the types.
std::vector<const nodes::INodeWithSpan*> Declarations() {
    std::vector<const nodes::INodeWithSpan*> all;
    const LibraryNode& library = DefaultBook();
    for (const auto* node : library.Functions())
        all.push_back(node->AsNodeWithSpan());
    for (const auto* node : library.Constants())
        all.push_back(node->AsNodeWithSpan());
    for (const auto* node : library.Types())
        all.push_back(node->AsNodeWithSpan());
    return all;
}

// Equal only when all four values match. A file replaced by a new one of the same size shows in
// the inode, one rewritten in place in the modification time.
struct Stamp {
    ino_t inode;
    long long seconds;
    long nanoseconds;
    long long size;
    bool operator==(const Stamp&) const = default;
};

// Size, inode and modification time of every file below `folder`.
std::map<std::string, Stamp> Stamps(const std::filesystem::path& folder) {
    std::map<std::string, Stamp> stamps;
    std::error_code ec;
    // With the error code, a folder that does not exist yields an empty map instead of an
    // exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        struct stat status {};
        if (entry.is_regular_file() && ::lstat(entry.path().c_str(), &status) == 0)
            stamps[entry.path().string()] = {status.st_ino, status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                                             static_cast<long long>(status.st_size)};
    }
    return stamps;
}

class Root {
public:
    Root() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs a writable string. The child
        // folder set as root is not created here, so each Root starts with nothing written.
        base_ = ::mkdtemp(pattern.data());
        GeneratedSourcesFolder::SetRoot(base_ / "private");
    }
    ~Root() {
        // Reset before the removal, so the setting no longer names a folder that is about to go.
        GeneratedSourcesFolder::SetRoot({});
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    std::filesystem::path Private() const { return base_ / "private"; }

private:
    std::filesystem::path base_;
};

std::size_t OpenAll(const std::vector<const nodes::INodeWithSpan*>& declarations) {
    std::size_t characters = 0;
    for (const auto* declaration : declarations) {
        auto span = declaration->NodeSpan();
        characters += span ? span->FileName().View().size() : 0;
    }
    return characters;
}

void Report(benchmark::State& state, std::size_t files, double bytes) {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["files"] = static_cast<double>(files);
    state.counters["bytes_written"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    // The rate is files times iterations over time, then inverted to seconds per file: 200 files,
    // 3 iterations and 1.2 s give 500 per second, hence 0.002 s.
    state.counters["time_per_file"] = benchmark::Counter(
        static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FirstWrite(benchmark::State& state) {
    auto declarations = Declarations();
    double bytes = 0;
    std::size_t files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The inner block ends while the timer is paused, so creating the root, reading the
            // stamps and deleting the folder all stay out of the figure; only OpenAll is timed.
            Root root;
            state.ResumeTiming();
            benchmark::DoNotOptimize(OpenAll(declarations));
            state.PauseTiming();
            auto stamps = Stamps(root.Private());
            files = stamps.size();
            for (const auto& [path, stamp] : stamps)
                bytes += static_cast<double>(stamp.size);
        }
        state.ResumeTiming();
    }
    state.counters["declarations"] = static_cast<double>(declarations.size());
    Report(state, files, bytes);
}

void BM_UnchangedRewrite(benchmark::State& state) {
    auto declarations = Declarations();
    Root root;
    // This untimed pass fills the folder, so the timed ones find every file already there.
    OpenAll(declarations);
    auto before = Stamps(root.Private());
    double bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenAll(declarations));
    // Files rewritten although their declarations did not change.
    auto after = Stamps(root.Private());
    std::size_t rewritten = 0;
    for (const auto& [path, stamp] : after) {
        auto found = before.find(path);
        // A file counts when it is new or when its stamp differs; if nothing was touched, both
        // counters stay 0.
        if (found == before.end() || !(found->second == stamp)) {
            ++rewritten;
            bytes += static_cast<double>(stamp.size);
        }
    }
    state.counters["rewritten_files"] = static_cast<double>(rewritten);
    Report(state, after.size(), bytes);
}

} // namespace

// Real time is used because waiting for the disk does not show in CPU time.
BENCHMARK(BM_FirstWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_UnchangedRewrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();

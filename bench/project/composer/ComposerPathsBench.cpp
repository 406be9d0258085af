// The composer questions asked on every file event, over every file path of
// the MediaWiki tree (Debian's mediawiki) with /usr/share/mediawiki as the
// project's folder: `IsVendorFile`, `IsComposerCachePath` and `TryGetPsrRule`.
// The composer.json of the root and of every package folder are known
// before measuring. Reports the time per call and the allocations per call
// (the goal is none).
#include "AllocationCounter.h"

#include "project/composer/ComposerNodesCollection.h"
#include "project/container/ProjectContainer.h"
#include "text/Utf.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvale::php::nodes::project;
namespace fs = std::filesystem;

// Both the folder walked and the project's own directory, so the paths asked about begin with the
// directory that the project reports.
const fs::path kRoot = "/usr/share/mediawiki";

// `std::make_shared` needs a public constructor; the private `Token` parameter steers callers to
// `Create`.
class BenchProject final : public containers::ProjectContainer {
    struct Token {};

public:
    explicit BenchProject(Token)
        : dir_(quorvale::text::SharedString::Make(quorvale::text::Utf8ToUtf16(kRoot.string()))) {}
    static std::shared_ptr<BenchProject> Create() { return std::make_shared<BenchProject>(Token{}); }
    quorvale::text::SharedString ProjectName() const override { return quorvale::text::SharedString::Make(u"bench"); }
    quorvale::text::SharedString ProjectDir() const override { return dir_; }
    bool EnableComposerNodes() const override { return false; }

private:
    quorvale::text::SharedString dir_;
};

struct Tree {
    std::shared_ptr<BenchProject> project = BenchProject::Create();
    // Built from a raw pointer to `project`, so the member order matters: the project is created
    // first and released last.
    std::shared_ptr<ComposerNodesCollection> composer = std::make_shared<ComposerNodesCollection>(project.get());
    std::vector<std::u16string> paths;
    std::size_t vendorFiles = 0;
    std::size_t psrFiles = 0;

    Tree() {
        std::error_code error;
        // The `error_code` overloads don't throw. A missing folder yields the end iterator at
        // once, `paths` stays empty, and `Measure` reports that.
        for (auto it = fs::recursive_directory_iterator(kRoot, error); it != fs::recursive_directory_iterator();
             it.increment(error)) {
            // Follows symbolic links, so a link to a file counts as a file, while the iterator by
            // default doesn't descend into linked folders.
            if (!it->is_regular_file(error))
                continue;
            paths.push_back(quorvale::text::Utf8ToUtf16(it->path().string()));
            // The collection is given the folder, not the file. The composer.json itself stays in
            // `paths` and is asked about like the others.
            if (it->path().filename() == "composer.json") {
                ComposerJsonNode node;
                composer->GetOrUpdateComposerJson(quorvale::text::Utf8ToUtf16(it->path().parent_path().string()), false,
                                                  node);
            }
        }
        // A second pass, since the answers depend on the composer.json files: asking during the
        // walk would query a half-filled collection.
        for (const auto& path : paths) {
            quorvale::text::SharedString installed, vendor, dir;
            PsrRule rule;
            vendorFiles += composer->IsVendorFile(path, installed, vendor) ? 1 : 0;
            psrFiles += composer->TryGetPsrRule(path, dir, rule) ? 1 : 0;
        }
    }
};

// Built on the first call and then shared by the benchmarks, so the walk runs once. `const` covers
// the pointers only; the collection behind them can still be called as non-const.
const Tree& Loaded() {
    static const Tree tree;
    return tree;
}

// One iteration asks about every path, so 10 iterations over 5,000 paths make 50,000 calls.
// Loading happens before the timed loop.
template <class Ask>
void Measure(benchmark::State& state, Ask ask) {
    const Tree& tree = Loaded();
    if (tree.paths.empty()) {
        state.SkipWithError("mediawiki is not installed");
        return;
    }
    int64_t calls = 0, hits = 0;
    const uint64_t before = quorvale::bench::AllocationCounter::Count();
    for (auto _ : state)
        for (const auto& path : tree.paths) {
            // Counting the hits also uses each answer, which keeps the calls from being optimized
            // away.
            hits += ask(path) ? 1 : 0;
            ++calls;
        }
    const uint64_t allocations = quorvale::bench::AllocationCounter::Count() - before;
    // Divided by calls, not iterations: 500 allocations in 50,000 calls show as 0.01.
    state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(calls));
    state.counters["hit share"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(calls));
    state.counters["paths"] = benchmark::Counter(static_cast<double>(tree.paths.size()));
    state.counters["composer.json"] = benchmark::Counter(static_cast<double>(tree.composer->ComposerJsons()->size()));
    state.SetItemsProcessed(calls);
}

void BM_IsVendorFile(benchmark::State& state) {
    ComposerNodesCollection& composer = *Loaded().composer;
    Measure(state, [&](const std::u16string& path) {
        // Fresh output strings for each call, so whatever filling and releasing them costs is part
        // of the figure.
        quorvale::text::SharedString installed, vendor;
        return composer.IsVendorFile(path, installed, vendor);
    });
}
// The milliseconds shown are for one pass over all paths; the items per second give the rate of
// single calls.
BENCHMARK(BM_IsVendorFile)->Unit(benchmark::kMillisecond);

void BM_IsComposerCachePath(benchmark::State& state) {
    Measure(state, [](const std::u16string& path) { return ComposerNodesCollection::IsComposerCachePath(path); });
}
BENCHMARK(BM_IsComposerCachePath)->Unit(benchmark::kMillisecond);

void BM_TryGetPsrRule(benchmark::State& state) {
    const ComposerNodesCollection& composer = *Loaded().composer;
    Measure(state, [&](const std::u16string& path) {
        quorvale::text::SharedString dir;
        PsrRule rule;
        return composer.TryGetPsrRule(path, dir, rule);
    });
}
BENCHMARK(BM_TryGetPsrRule)->Unit(benchmark::kMillisecond);

} // namespace

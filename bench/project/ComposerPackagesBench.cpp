// Indexing the MediaWiki vendor tree as a workspace's composer packages (short
// timings, a temporary stub cache): from sources into stubs, with the
// resident memory while the packages are live and after they were merged,
// against PHP 8.2's TOKEN_PARSE over the same files; then reloading every
// package from the cache.
#include "library/stubs/PackageStubCache.h"
#include "project/composer/ComposerReferencesSetup.h"
#include "project/container/ProjectContainer.h"
#include "project/packages/ComposerPackageFolder.h"
#include "project/packages/ComposerPackageProject.h"
#include "project/packages/ComposerReferences.h"
#include "text/Utf.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

using namespace quorvale::php;
using namespace std::chrono_literals;
using nodes::project::ComposerReferencesSetup;
namespace fs = std::filesystem;

namespace {

const fs::path Root = "/usr/share/mediawiki";

class BenchProject final : public nodes::project::containers::ProjectContainer {
public:
    explicit BenchProject(std::u16string dir) : dir_(quorvale::text::SharedString::Make(dir)) {}
    quorvale::text::SharedString ProjectName() const override { return quorvale::text::SharedString::Make(u"bench"); }
    quorvale::text::SharedString ProjectDir() const override { return dir_; }
    // Package indexing has to be on, as it is the work being measured.
    bool EnableComposerNodes() const override { return true; }
    bool EnableFileWatcher() const override { return false; }
    // The list holds a null pointer until Run has assigned the member, so nothing should resolve
    // references before that.
    std::vector<std::shared_ptr<nodes::project::IProjectReferences>> ResolveReferences() const override {
        return {references};
    }
    std::shared_ptr<nodes::project::IProjectReferences> references;

private:
    quorvale::text::SharedString dir_;
};

/// Resident memory after the freed memory went back to the system.
double ResidentMiB() {
    ::malloc_trim(0);
    // The first two fields of statm are total and resident size, both in pages. 51200 resident
    // pages of 4096 bytes come out as 200 MiB.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// Seconds PHP 8.2 takes to tokenize the files with TOKEN_PARSE; 0 without php.
double PhpTokenParseSeconds(const std::vector<std::string>& files) {
    const fs::path list = fs::temp_directory_path() / "qv-composer-bench-files.txt";
    {
        // The inner block closes the stream, so the list is completely written before PHP opens
        // it.
        std::ofstream out(list);
        for (const std::string& file : files)
            out << file << '\n';
    }
    // PHP takes the time itself with hrtime, in nanoseconds, so the start of the process is left
    // out but reading the files is included. Errors are caught for each file, so one that PHP
    // cannot parse doesn't end the pass.
    const std::string command =
        "php -d memory_limit=-1 -r '$t = hrtime(true); foreach (file(\"" + list.string() +
        "\", FILE_IGNORE_NEW_LINES) as $f) { try { PhpToken::tokenize(file_get_contents($f), TOKEN_PARSE); } catch "
        "(Throwable $e) {} } echo (hrtime(true) - $t) / 1e9;' 2>/dev/null";
    double seconds = 0;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        // Without a number on the output, for instance when there is no php to run, the result is
        // 0, which the caller takes as not measured.
        if (std::fscanf(pipe, "%lf", &seconds) != 1)
            seconds = 0;
        ::pclose(pipe);
    }
    fs::remove(list);
    return seconds;
}

struct Run {
    std::shared_ptr<BenchProject> Project;
    std::shared_ptr<nodes::project::packages::ComposerReferences> References;

    // GetReferences needs the finished project, and the project in turn has to return those
    // references, so the link back is set last.
    Run() {
        Project = std::make_shared<BenchProject>(quorvale::text::Utf8ToUtf16(Root.string()));
        References = nodes::project::packages::ComposerReferencesProvider::GetReferences(Project);
        Project->references = References;
    }
    ~Run() {
        // The nodes are copied out before Dispose so that their jobs can still be waited for. The
        // project is disposed only when those jobs have ended, so none of them runs on into the
        // next iteration or the removal of the cache folder.
        const auto nodes = References->AllNodeReferences();
        References->Dispose();
        for (const auto& node : nodes)
            node->JobCompletion().wait();
        Project->Dispose();
    }
    // Returns when the job of every node is complete, which includes storing and merging. With a
    // long settle time this would block, so callers set it to zero first.
    void Wait() const {
        for (const auto& node : References->AllNodeReferences())
            node->JobCompletion().wait();
    }
};

// The process id keeps parallel runs apart, while both benchmarks of one process get the same
// folder. The reload benchmark relies on that.
fs::path CacheFolder() {
    return fs::temp_directory_path() / ("qv-composer-bench-" + std::to_string(::getpid()));
}

// These settings apply to the whole process. The settle time is not among them because each
// benchmark needs its own value.
void Configure() {
    ComposerReferencesSetup::SetCooldown(0ms);
    ComposerReferencesSetup::SetCooldownPoll(5ms);
    ComposerReferencesSetup::SetSettlePoll(10ms);
    ComposerReferencesSetup::SetOnlineCacheEnabled(false);
    library::PackageStubCache::Instance().SetCacheFolder(quorvale::text::Utf8ToUtf16(CacheFolder().string()));
}

void BM_IndexMediawikiVendorFromSources(benchmark::State& state) {
    if (!fs::exists(Root / "vendor/composer/installed.json")) {
        state.SkipWithError("no MediaWiki vendor tree");
        return;
    }
    Configure();
    for (auto _ : state) {
        // An empty cache folder makes the packages come from their sources instead of from stubs
        // stored earlier.
        fs::remove_all(CacheFolder());
        ComposerReferencesSetup::SetSettle(3600s); // hold the packages live until measured
        const auto start = std::chrono::steady_clock::now();
        Run run;
        // Waits for the indexing alone. Run::Wait would also wait for the merge, which the settle
        // time is holding back.
        run.Project->ComposerNodesIndexingTask().wait();
        const double parsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The paths are collected while the packages are still live, before the merge below; a
        // package without a folder adds none.
        std::vector<std::string> files;
        for (const auto& package : run.References->AllNodeReferences().at(0)->Packages())
            if (auto folder = package->Folder())
                for (const auto& node : folder->Files())
                    files.push_back(quorvale::text::Utf16ToUtf8(node->FilePath().View()));
        const double live = ResidentMiB();
        const auto storing = std::chrono::steady_clock::now();
        // Lets the held packages go on to storing and merging. store_merge_s therefore also
        // contains the time until the jobs notice the new value.
        ComposerReferencesSetup::SetSettle(0ms);
        run.Wait();
        const double stored = std::chrono::duration<double>(std::chrono::steady_clock::now() - storing).count();
        const double php = PhpTokenParseSeconds(files);
        state.SetIterationTime(parsed);
        state.counters["files"] = static_cast<double>(files.size());
        state.counters["parse_s"] = parsed;
        state.counters["store_merge_s"] = stored;
        state.counters["live_MiB"] = live;
        // Read while run is still in scope, so this is the memory of the merged packages, not of a
        // project already disposed.
        state.counters["merged_MiB"] = ResidentMiB();
        state.counters["php_token_parse_s"] = php;
        // 6 s of indexing against 4 s in PHP give 1.5, so values above 1 mean slower than PHP. 0
        // stands for no PHP time.
        state.counters["ratio_to_php"] = php > 0 ? parsed / php : 0;
    }
}
BENCHMARK(BM_IndexMediawikiVendorFromSources)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReloadMediawikiVendorFromCache(benchmark::State& state) {
    // The folder is filled by the indexing benchmark in the same process, so this one can't run
    // alone.
    if (!fs::exists(CacheFolder())) {
        state.SkipWithError("run the indexing benchmark first");
        return;
    }
    Configure();
    ComposerReferencesSetup::SetSettle(0ms);
    for (auto _ : state) {
        const double before = ResidentMiB();
        const auto start = std::chrono::steady_clock::now();
        Run run;
        run.Wait();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The iteration time is already set, so trimming the heap in ResidentMiB is not timed.
        // Counters are overwritten on each pass, and the report shows those of the last one.
        state.counters["added_MiB"] = ResidentMiB() - before;
        state.counters["merged"] = run.References->AllNodeReferences().at(0)->CachedNode() ? 1 : 0;
    }
    // Removed after the loop because every iteration reads from it.
    fs::remove_all(CacheFolder());
}
BENCHMARK(BM_ReloadMediawikiVendorFromCache)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

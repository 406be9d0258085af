// Reading all embedded manual books: decompression alone, then decompression and the strict
// reader, on one thread and on several threads at once, with the process's peak memory. The
// peer is PHP reading the same books (gzdecode and json_decode), measured in the same run.
#include "library/manual/ManualProvider.h"
#include "library/manual/ManualResources.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php::manual;

namespace {

// Measures decompressing the embedded books alone, then reading them into content objects, first
// on one thread and then on several. The two reading benchmarks take the book names before the
// clock starts, time their whole loop with a clock of their own, and only afterwards ask for PHP's
// figure, so running PHP never counts against them. That figure is computed once per process and
// shared.
std::vector<std::u16string> Books() {
    std::vector<std::u16string> names;
    for (const auto& name : ManualProvider::GetBookNames())
        names.push_back(name);
    return names;
}

// The kernel keeps this as a high-water mark for the whole process, so a benchmark also shows the
// peak of those run before it. Linux gives it in KiB: 204800 is reported as 200.
void ReportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Milliseconds PHP takes per pass over the committed books; 0 when php is not there.
double PhpMillisecondsPerPass() {
    static const double ms = [] {
        // Single quotes keep the shell from expanding PHP's variables, and the folder after the
        // script arrives as $argv[1]. hrtime counts nanoseconds, so 4e9 for the 20 passes prints
        // 200 milliseconds.
        std::string command = "php -r '$t = hrtime(true); for ($i = 0; $i < 20; $i++) "
                              "foreach (glob($argv[1] . \"/*.json.gz\") as $f) "
                              "json_decode(gzdecode(file_get_contents($f)), true); "
                              "echo (hrtime(true) - $t) / 20 / 1e6;' " QV_SOURCE_DIR "/data/manual 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return 0.0;
        char buffer[64] = {};
        // One byte less than the buffer is read, which leaves a terminating zero for atof. Without
        // php the shell still starts but prints nothing here, so the result is 0.
        size_t got = fread(buffer, 1, sizeof buffer - 1, pipe);
        pclose(pipe);
        return got ? std::atof(buffer) : 0.0;
    }();
    return ms;
}

void ReportPeer(benchmark::State& state, double ourMilliseconds) {
    double php = PhpMillisecondsPerPass();
    state.counters["php_ms"] = php;
    // Above 1 means PHP is slower: 300 ms against our 100 ms gives 3. Without a PHP time the ratio
    // is left out.
    if (php > 0 && ourMilliseconds > 0)
        state.counters["php_ratio"] = php / ourMilliseconds;
}

double MillisecondsPerIteration(benchmark::State& state, double totalSeconds) {
    return state.iterations() ? totalSeconds * 1000.0 / static_cast<double>(state.iterations()) : 0.0;
}

void BM_DecompressAllBooks(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        for (const ManualResource& resource : ManualResources()) {
            std::string json = ManualJsonStream(resource.GetData()).ReadToEnd();
            bytes += json.size();
            benchmark::DoNotOptimize(json.data());
        }
    }
    // Takes the total over all iterations, which is why the byte count is not reset per pass.
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    ReportPeakMemory(state);
}
BENCHMARK(BM_DecompressAllBooks)->Unit(benchmark::kMillisecond);

void BM_ReadAllBooks(benchmark::State& state) {
    const auto names = Books();
    size_t entries = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const auto& name : names) {
            auto content = ManualProvider::GetManual(name);
            entries += content && content->Functions ? content->Functions->size() : 0;
            benchmark::DoNotOptimize(content);
        }
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["books"] = static_cast<double>(names.size());
    ReportPeer(state, MillisecondsPerIteration(state, elapsed.count()));
    ReportPeakMemory(state);
}
BENCHMARK(BM_ReadAllBooks)->Unit(benchmark::kMillisecond);

// The books shared out among `threads` workers, each reading whole books, as the library
// provider loads them.
void BM_ReadAllBooksParallel(benchmark::State& state) {
    const auto names = Books();
    const auto threads = static_cast<unsigned>(state.range(0));
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Declared before the workers, so it is destroyed after them: the jthreads join at the end
        // of each iteration, which also puts their full run inside the measured time.
        std::atomic<size_t> next{0};
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                // Each fetch_add hands out an index once, so no book is read twice in a pass.
                // Relaxed order is enough because the names are not changed while workers run.
                // Each worker stops at its first index past the end.
                for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < names.size();) {
                    auto content = ManualProvider::GetManual(names[i]);
                    benchmark::DoNotOptimize(content);
                }
            });
        }
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["threads"] = threads;
    ReportPeer(state, MillisecondsPerIteration(state, elapsed.count()));
    ReportPeakMemory(state);
}
BENCHMARK(BM_ReadAllBooksParallel)
    ->Arg(2)
    ->Arg(4)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

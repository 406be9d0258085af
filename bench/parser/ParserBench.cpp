// Parsing the whole corpus into syntax trees: MB/s of UTF-8 input on one
// thread and on every core, the scaling between the two, the tree memory per
// source byte (the bytes the units' arenas handed out), and the ratio to PHP
// 8.2's PhpToken::tokenize(..., TOKEN_PARSE) over the same files, measured in
// the same run. Both sides read everything into memory first and report the
// median of five rounds; peak memory of this process at the end.
//
// usage: parser_bench [--jobs N] [FILE...]   (default: every .php under the
// corpus roots; N defaults to the number of cores)

#include "CorpusFiles.h"
#include "parser/CodeSourceUnit.h"
#include "php/PhpPassTiming.h"
#include "text/Utf.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php::syntax;

namespace {

constexpr int Rounds = 5;

struct Totals {
    std::size_t Trees = 0;
    std::size_t ArenaBytes = 0;
};

/// Parses the texts that `next` hands out until none is left.
Totals ParseSome(const std::vector<std::u16string>& texts, std::atomic<std::size_t>& next) {
    Totals totals;
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < texts.size();) {
        auto unit = CodeSourceUnit::ParseCode(texts[i], u"bench.php", nullptr, nullptr, LanguageFeatures::PhpLevel82,
                                              LexicalStates::INITIAL, 0);
        totals.Trees += unit->Ast() != nullptr;
        totals.ArenaBytes += unit->Arena().BytesAllocated();
    }
    return totals;
}

/// One round on `threads` threads: seconds and totals.
std::pair<double, Totals> Round(const std::vector<std::u16string>& texts, unsigned threads) {
    std::atomic<std::size_t> next{0};
    std::vector<Totals> parts(threads);
    auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&, t] { parts[t] = ParseSome(texts, next); });
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Totals totals;
    for (const Totals& p : parts) {
        totals.Trees += p.Trees;
        totals.ArenaBytes += p.ArenaBytes;
    }
    return {seconds, totals};
}

std::pair<double, Totals> Median(const std::vector<std::u16string>& texts, unsigned threads) {
    std::vector<double> seconds;
    Totals totals;
    for (int round = 0; round < Rounds; ++round) {
        auto [s, t] = Round(texts, threads);
        seconds.push_back(s);
        totals = t;
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], totals};
}

} // namespace

int main(int argc, char** argv) {
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc)
            jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty())
        files = ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical);
    std::vector<std::u16string> texts;
    std::size_t bytes = 0;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes += content.size();
        texts.push_back(quorvale::text::Utf8ToUtf16(content));
    }
    const double mb = static_cast<double>(bytes) / 1e6;

    auto [single, totals] = Median(texts, 1);
    std::printf("parser, 1 thread: %zu files, %.1f MB, %zu trees, median %.3f s, %.1f MB/s\n", files.size(), mb,
                totals.Trees, single, mb / single);
    std::printf("tree memory: %.2f arena bytes per source byte (%.1f MB)\n",
                static_cast<double>(totals.ArenaBytes) / static_cast<double>(bytes),
                static_cast<double>(totals.ArenaBytes) / 1e6);
    auto [parallel, unused] = Median(texts, jobs);
    (void)unused;
    std::printf("parser, %u threads: median %.3f s, %.1f MB/s, %.2fx the single thread (%.0f%% of linear)\n", jobs,
                parallel, mb / parallel, single / parallel, 100.0 * single / parallel / jobs);

    auto php = quorvale::bench::TimePhpPass("token_parse", files, 5);
    if (php.Measured)
        std::printf("php PhpToken::tokenize TOKEN_PARSE: %llu files, median %.3f s, %.1f MB/s; ratio %.2fx "
                    "(one thread)\n",
                    php.Files, php.Seconds, php.MegabytesPerSecond(), php.Seconds / single);
    else
        std::printf("php PhpToken::tokenize TOKEN_PARSE: not measured\n");

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

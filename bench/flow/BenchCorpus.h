// The corpus the flow benchmarks share: parsed once, every routine listed.
// QV_BENCH_FILES limits it to that many files, spread over the corpus.
#pragma once

#include "CorpusFiles.h"
#include "FlowTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace quorvale::php::controlflow::analysis::bench {

struct Routines {
    std::vector<std::shared_ptr<nodes::AstSourceUnit>> Units;
    std::vector<std::shared_ptr<const IRoutine>> All;
};

inline Routines& Corpus() {
    static Routines corpus = [] {
        Routines result;
        auto files = quorvale::testing::CorpusFiles();
        std::size_t limit = files.size();
        if (const char* text = std::getenv("QV_BENCH_FILES"))
            limit = std::min<std::size_t>(limit, std::strtoul(text, nullptr, 10));
        const std::size_t step = limit ? std::max<std::size_t>(1, files.size() / limit) : 1;
        for (std::size_t i = 0; i < files.size() && result.Units.size() < limit; i += step) {
            auto unit = testing::ParseCorpusFile(files[i]);
            if (!unit)
                continue;
            for (auto& routine : testing::EveryRoutine(*unit))
                result.All.push_back(std::move(routine));
            result.Units.push_back(std::move(unit));
        }
        return result;
    }();
    return corpus;
}

/// Hands every routine of the corpus to `work(routine, figures)` on
/// `threads` threads, each with figures of its own, and gives those.
template <class Figures, class Work>
std::vector<Figures> OverCorpus(std::size_t threads, Work work) {
    auto& corpus = Corpus();
    std::vector<Figures> figures(threads);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (std::size_t i; (i = next.fetch_add(1)) < corpus.All.size();)
                work(corpus.All[i], figures[t]);
        });
    for (auto& worker : workers)
        worker.join();
    return figures;
}

} // namespace quorvale::php::controlflow::analysis::bench

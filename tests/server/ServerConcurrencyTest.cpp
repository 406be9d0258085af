#include "server/ErrorBucket.h"
#include "server/PeriodicWorker.h"
#include "services/errors/LegacyErrorInfo.h"
#include "syntax/FatalErrors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

using namespace quorvale::php::languageserver;
using quorvale::php::controlflow::analysis::errors::CommonError;
using quorvale::php::controlflow::analysis::errors::LegacyErrorInfo;

namespace {

struct Unit final : quorvale::php::syntax::SourceUnit {
    explicit Unit(std::u16string path) : path(std::move(path)) {}
    std::u16string_view FilePath() const override { return path; }
    std::u16string path;
};

// Producers replace the files' errors while two publishers drain the
// changed sets: the last list each file was published with is its final one.
TEST(ServerConcurrencyTest, EveryFinalStateIsPublished) {
    ErrorBucket bucket;
    constexpr int kFiles = 40;
    constexpr int kRounds = 200;
    std::vector<std::shared_ptr<const Unit>> units;
    for (int i = 0; i < kFiles; ++i)
        units.push_back(std::make_shared<const Unit>(u"file:///f" + std::u16string(1, char16_t(u'A' + i)) + u".php"));
    auto info = LegacyErrorInfo::Get(quorvale::php::syntax::FatalErrors::syntax_error);

    std::mutex publishedLock;
    std::map<std::u16string, std::size_t> published; // path -> number of errors last published
    std::atomic<bool> producing{true};
    auto drain = [&](bool priority) {
        for (const FileErrors& file : bucket.GetDirtyErrors(16, priority)) {
            std::lock_guard lock(publishedLock);
            published[file.Path] = file.Snapshots[FileErrors::SyntaxErrors].HasErrors()
                                       ? file.Snapshots[FileErrors::SyntaxErrors].Errors->size()
                                       : 0;
        }
    };
    std::vector<std::thread> threads;
    for (int p = 0; p < 4; ++p) {
        threads.emplace_back([&, p] {
            for (int round = 0; round < kRounds; ++round) {
                for (int i = p; i < kFiles; i += 4) {
                    std::size_t count = static_cast<std::size_t>((round + i) % 3);
                    auto errors = std::make_shared<ErrorList>();
                    for (std::size_t e = 0; e < count; ++e)
                        errors->emplace_back(info, quorvale::php::syntax::Span(static_cast<int32_t>(e), 1));
                    bucket.UpdateErrors(std::move(errors), FileErrors::SyntaxErrors, units[i], (i % 2) == 0);
                }
            }
        });
    }
    std::thread open([&] {
        while (producing.load())
            drain(true);
    });
    std::thread periodic([&] {
        while (producing.load())
            drain(false);
    });
    for (int p = 0; p < 4; ++p)
        threads[p].join();
    producing.store(false);
    open.join();
    periodic.join();
    // Whatever is left goes out now, one file at a time.
    for (int i = 0; i < 2 * kFiles; ++i)
        drain(false);

    for (int i = 0; i < kFiles; ++i) {
        FileErrors now = bucket.Get(units[i]->path);
        std::size_t expected = now.Snapshots[0].HasErrors() ? now.Snapshots[0].Errors->size() : 0;
        EXPECT_EQ(expected, static_cast<std::size_t>((kRounds - 1 + i) % 3));
        auto entry = published.find(units[i]->path);
        ASSERT_NE(entry, published.end());
        EXPECT_EQ(entry->second, expected) << i;
    }
}

TEST(ServerConcurrencyTest, PeriodicWorkerStopsAtDisposal) {
    std::atomic<int> turns{0};
    auto worker = std::make_shared<PeriodicWorker>(std::chrono::milliseconds(5), [&] { ++turns; });
    std::stop_source lifetime;
    std::thread loop([&] {
        while (worker->NextAsync() && worker->WaitForWorkAsync(lifetime.get_token())) {
        }
    });
    while (turns.load() < 3)
        std::this_thread::yield();
    // A long interval set meanwhile does not keep the disposal waiting.
    worker->SetInterval(std::chrono::hours(1));
    worker->Dispose();
    loop.join();
    int seen = turns.load();
    EXPECT_FALSE(worker->NextAsync());
    EXPECT_EQ(turns.load(), seen);
}

} // namespace

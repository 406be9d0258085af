#include "ServerFixture.h"
#include "WorkspaceTempTree.h"

#include "jsonrpc/HeldPool.h"
#include "server/ErrorBucket.h"
#include "server/PeriodicWorker.h"
#include "syntax/FatalErrors.h"
#include "text/ILineBreaks.h"
#include "text/Utf.h"
#include "types/errors/LegacyErrorInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <regex>
#include <thread>

using namespace quorvale::php::languageserver;
using quorvale::php::controlflow::analysis::errors::CommonError;
using quorvale::php::controlflow::analysis::errors::LegacyErrorInfo;
using quorvale::php::languageserver::testing::ServerFixture;

namespace {

// A unit of one line of 100 characters, so that its errors convert to
// diagnostics when the server publishes them.
struct Unit final : quorvale::php::syntax::SourceUnit, quorvale::php::syntax::ILineBreaks {
    explicit Unit(std::u16string path) : path(std::move(path)) {}
    std::u16string_view FilePath() const override { return path; }
    int32_t Count() const override { return 0; }
    int32_t TextLength() const override { return 100; }
    int32_t EndOfLineBreak(int32_t) const override { return 100; }
    bool TryGetLineAtPosition(int32_t position, int32_t& line) const override {
        line = 0;
        return position >= 0 && position <= 100;
    }
    std::u16string path;
};

constexpr int kFiles = 40;
constexpr int kRounds = 200;

std::vector<std::shared_ptr<const Unit>> MakeUnits() {
    std::vector<std::shared_ptr<const Unit>> units;
    for (int i = 0; i < kFiles; ++i)
        units.push_back(
            std::make_shared<const Unit>(quorvale::text::Utf8ToUtf16("file:///f" + std::to_string(i) + ".php")));
    return units;
}

std::size_t FinalCount(int file) {
    return static_cast<std::size_t>((kRounds - 1 + file) % 3);
}

// Four producers replace the syntax errors of 40 files, 200 rounds each, half
// of them as open files; returns when they are all done.
void Produce(ErrorBucket& bucket, const std::vector<std::shared_ptr<const Unit>>& units) {
    auto info = LegacyErrorInfo::Get(quorvale::php::syntax::FatalErrors::syntax_error);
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
    for (std::thread& thread : threads)
        thread.join();
}

// Producers replace the files' errors while two publishers drain the
// changed sets: the last list each file was published with is its final one.
TEST(ServerConcurrencyTest, EveryFinalStateIsPublished) {
    ErrorBucket bucket;
    std::vector<std::shared_ptr<const Unit>> units = MakeUnits();

    std::map<std::u16string, std::size_t> published; // path -> number of errors last published
    std::atomic<bool> producing{true};
    auto drain = [&](bool priority) {
        for (const FileErrors& file : bucket.GetDirtyErrors(16, priority))
            bucket.SendInOrder(file, [&] {
                published[file.Path] = file.Snapshots[FileErrors::SyntaxErrors].HasErrors()
                                           ? file.Snapshots[FileErrors::SyntaxErrors].Errors->size()
                                           : 0;
            });
    };
    std::thread open([&] {
        while (producing.load())
            drain(true);
    });
    std::thread periodic([&] {
        while (producing.load())
            drain(false);
    });
    Produce(bucket, units);
    producing.store(false);
    open.join();
    periodic.join();
    // Whatever is left goes out now, one file at a time.
    for (int i = 0; i < 2 * kFiles; ++i)
        drain(false);

    for (int i = 0; i < kFiles; ++i) {
        FileErrors now = bucket.Get(units[i]->path);
        std::size_t expected = now.Snapshots[0].HasErrors() ? now.Snapshots[0].Errors->size() : 0;
        EXPECT_EQ(expected, FinalCount(i));
        auto entry = published.find(units[i]->path);
        ASSERT_NE(entry, published.end());
        EXPECT_EQ(entry->second, expected) << i;
    }
}

// The same through the server: its worker step and its periodic step publish
// while the producers change the workspace's bucket; the editor's last
// notification of each file shows the file's final errors.
TEST(ServerConcurrencyTest, ServerStepsPublishEveryFinalState) {
    ServerFixture fixture;
    PhpLanguageServer& server = fixture.server;
    ErrorBucket& bucket = server.RootProject().Errors();
    std::vector<std::shared_ptr<const Unit>> units = MakeUnits();

    std::atomic<bool> producing{true};
    std::thread worker([&] {
        while (producing.load())
            ASSERT_TRUE(server.NextAsync());
    });
    std::thread periodic([&] {
        while (producing.load())
            server.PeriodicStep();
    });
    Produce(bucket, units);
    producing.store(false);
    worker.join();
    periodic.join();
    // The rest: open files by the worker step, the others by a periodic turn.
    ASSERT_TRUE(server.NextAsync());
    ASSERT_TRUE(server.NextAsync());
    server.PeriodicStep();

    std::map<std::string, std::size_t> last; // uri -> diagnostics in its last notification
    static const std::regex uri(R"re("uri":"([^"]*)")re");
    for (const std::string& body : fixture.Take("textDocument/publishDiagnostics")) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(body, match, uri)) << body;
        std::size_t count = 0;
        for (std::size_t at = body.find("\"range\""); at != std::string::npos; at = body.find("\"range\"", at + 1))
            ++count;
        last[match[1]] = count;
    }
    for (int i = 0; i < kFiles; ++i) {
        std::string path = quorvale::text::Utf16ToUtf8(units[i]->path);
        auto entry = last.find(path);
        ASSERT_NE(entry, last.end()) << path;
        EXPECT_EQ(entry->second, FinalCount(i)) << path;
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

// The excludes that come with "initialize" hold for the first walk of the
// folders: it starts while the pool may still be busy with the settings.
TEST(ServerConcurrencyTest, ExcludesFromInitializeHoldForTheFirstWalk) {
    quorvale::php::languageserver::testing::WorkspaceTempTree tree("exclude");
    tree.File("src/a.php", "<?php\nfunction a() {}\n");
    for (int i = 0; i < 20; ++i)
        tree.File("generated/g" + std::to_string(i) + ".php", "<?php\n$g = ;\n");
    ServerFixture s;
    {
        // The pool is busy meanwhile, as on a loaded machine: nothing the
        // settings queue there runs before the walk.
        quorvale::languageserver::jsonrpc::testing::HeldPool pool;
        s.Initialize(tree.InitializeParams(R"({"files.exclude":{"**/generated":true}})"));
    }
    WorkspaceProject& project = s.server.RootProject();
    EXPECT_TRUE(project.IsIgnoredFileName(tree.Path16("generated/g0.php")));
    s.DrainQueues();
    s.server.PollAsync();
    s.server.PeriodicStep();
    EXPECT_EQ(project.NodeCount(), 1u);
    EXPECT_EQ(s.Take(tree.Uri("generated/")).size(), 0u) << "an excluded file was published";
}

// A shorter interval set while the worker waits an hour ends that wait.
TEST(ServerConcurrencyTest, PeriodicWorkerShortensAWaitInProgress) {
    std::atomic<int> turns{0};
    auto worker = std::make_shared<PeriodicWorker>(std::chrono::hours(1), [&] { ++turns; });
    std::stop_source lifetime;
    std::promise<void> waited;
    std::thread loop([&] {
        ASSERT_TRUE(worker->NextAsync());
        worker->WaitForWorkAsync(lifetime.get_token());
        waited.set_value();
    });
    while (turns.load() < 1)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // well into the wait
    worker->SetInterval(std::chrono::milliseconds(10));
    EXPECT_EQ(waited.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    worker->Dispose(); // ends the wait at the latest
    loop.join();
}

// A turn asked for ends the wait of an hour; of two requests the earlier one
// stands, and once its turn has run the worker waits its interval again.
TEST(ServerConcurrencyTest, PeriodicWorkerTakesARequestedTurnEarly) {
    using Clock = std::chrono::steady_clock;
    std::atomic<int> turns{0};
    auto worker = std::make_shared<PeriodicWorker>(std::chrono::hours(1), [&] { ++turns; });
    std::stop_source lifetime;
    std::thread loop([&] {
        while (worker->NextAsync() && worker->WaitForWorkAsync(lifetime.get_token())) {
        }
    });
    auto waitForTurns = [&](int count) {
        for (auto until = Clock::now() + std::chrono::seconds(10); turns.load() < count && Clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return turns.load() >= count;
    };
    ASSERT_TRUE(waitForTurns(1)); // the first turn runs at once
    Clock::time_point asked = Clock::now();
    worker->WakeAt(asked + std::chrono::milliseconds(50));
    worker->WakeAt(asked + std::chrono::hours(2));
    EXPECT_TRUE(waitForTurns(2));
    EXPECT_GE(Clock::now() - asked, std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(turns.load(), 2);
    worker->Dispose();
    loop.join();
}

} // namespace

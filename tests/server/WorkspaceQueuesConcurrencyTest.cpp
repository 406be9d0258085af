#include "server/workspace/ParseQueue.h"
#include "server/workspace/ReadFileQueue.h"

#include "server/WorkspaceQueuesFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quorvale::php::languageserver;
using quorvale::languageserver::textdocument::ClientUri;
using quorvale::php::languageserver::testing::MemoryFileSystem;
using quorvale::php::languageserver::testing::RecordingPipeline;

/// Runs each worker's loop on a thread of its own, as the server's factory
/// does, and joins them all when it goes.
class ThreadFactory final : public IWorkerFactory {
public:
    ~ThreadFactory() override {
        for (std::thread& thread : threads_)
            thread.join();
    }
    std::shared_future<void> StartBackgroundWorker(std::shared_ptr<IWorker> worker, std::stop_token token) override {
        auto done = std::make_shared<std::promise<void>>();
        threads_.emplace_back([worker = std::move(worker), token, done] {
            while (!token.stop_requested() && worker->NextAsync() && worker->WaitForWorkAsync(token)) {
            }
            done->set_value();
        });
        return done->get_future().share();
    }

private:
    std::vector<std::thread> threads_;
};

std::u16string Path(int producer, int i) {
    std::string name = "/w/" + std::to_string(producer) + "/" + std::to_string(i);
    switch (i % 4) {
    case 0:
        name += ".php"; // read and parsed
        break;
    case 1:
        name += "-gone.php"; // not there: its node is removed
        break;
    case 2:
        name += "-empty.php"; // nothing
        break;
    default:
        name += ".phar"; // an archive
    }
    return std::u16string(name.begin(), name.end());
}

// Producers on several threads queue files while both loops run with
// parallel batches: every file ends in exactly one outcome and every count
// returns to zero.
TEST(WorkspaceQueuesConcurrencyTest, ManyProducersThroughReadAndParse) {
    constexpr int producers = 4, perProducer = 400;
    RecordingPipeline project;
    MemoryFileSystem files;
    for (int t = 0; t < producers; ++t)
        for (int i = 0; i < perProducer; ++i) {
            const std::u16string path = Path(t, i);
            if (i % 4 == 0)
                files.Files[path] = {"<?php // " + std::to_string(i)};
            else if (i % 4 == 2)
                files.Files[path] = {""};
            else if (i % 4 == 3)
                files.Files[path] = {"archive"};
        }
    std::stop_source lifetime;
    auto factory = std::make_unique<ThreadFactory>();
    auto parse = QueueBase<ParseQueueData>::Start<ParseQueue>(*factory, lifetime.get_token(), project, 4);
    auto read =
        QueueBase<ReadFileQueueData>::Start<ReadFileQueue>(*factory, lifetime.get_token(), files, *parse, project, 8);
    std::vector<std::thread> threads;
    for (int t = 0; t < producers; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < perProducer; ++i) {
                read->Enqueue({i % 2 == 0, ClientUri::FromLocalPath(Path(t, i))});
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Every read has finished (and queued its parse) before the parse count is awaited.
    EXPECT_TRUE(read->Pending().AwaitZero().Wait(std::chrono::seconds(60)));
    EXPECT_TRUE(parse->Pending().AwaitZero().Wait(std::chrono::seconds(60)));

    constexpr int quarter = producers * perProducer / 4;
    EXPECT_EQ(project.DocumentCount(), static_cast<std::size_t>(quarter));
    {
        std::lock_guard lock(project.Lock);
        EXPECT_EQ(project.Removed.size(), static_cast<std::size_t>(2 * quarter)); // the missing and the empty
        EXPECT_EQ(project.Archives.size(), static_cast<std::size_t>(quarter));
        EXPECT_EQ(project.Lines.size(), static_cast<std::size_t>(2 * quarter)); // a failure or an archive each
        for (const RecordingPipeline::Parsed& document : project.Documents)
            EXPECT_TRUE(document.Text.starts_with(u"<?php // "));
    }
    EXPECT_EQ(read->LoadCount(), 0);
    EXPECT_EQ(parse->LoadCount(), 0);
    // Half the files count for the load; the parsed ones (all counted) once more.
    EXPECT_EQ(project.LoadStatusUpdates.load(), producers * perProducer / 2 + quarter);
    EXPECT_EQ(files.ReadCount(), static_cast<std::size_t>(producers * perProducer));

    read->Dispose();
    parse->Dispose();
    lifetime.request_stop();
    factory.reset(); // joins both loops
}

// A disposal while an item runs: the item finishes, the rest of the batch is
// taken off the queue and counted down without being read.
TEST(WorkspaceQueuesConcurrencyTest, ADisposalDuringABatchSkipsTheRest) {
    RecordingPipeline project;
    MemoryFileSystem files;
    std::mutex lock;
    std::condition_variable changed;
    bool reading = false, released = false;
    files.BeforeRead = [&](std::u16string_view) {
        std::unique_lock guard(lock);
        reading = true;
        changed.notify_all();
        changed.wait(guard, [&] { return released; });
    };
    for (int i = 0; i < 10; ++i)
        files.Files[u"/w/" + std::u16string(1, char16_t(u'a' + i)) + u".php"] = {"<?php"};
    ParseQueue parse(std::stop_token(), project, 1);
    ReadFileQueue read(std::stop_token(), files, parse, project, 1);
    for (int i = 0; i < 10; ++i)
        read.Enqueue({true, ClientUri::FromLocalPath(u"/w/" + std::u16string(1, char16_t(u'a' + i)) + u".php")});

    std::thread step([&] { EXPECT_FALSE(read.NextAsync()); });
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return reading; });
    }
    read.Dispose();
    {
        std::lock_guard guard(lock);
        released = true;
    }
    changed.notify_all();
    step.join();

    EXPECT_EQ(files.ReadCount(), 1u);
    EXPECT_EQ(parse.Count(), 1u); // the running read still hands its text on
    EXPECT_EQ(read.Count(), 0u);
    EXPECT_EQ(read.Pending().Count(), 0);
    EXPECT_FALSE(read.WaitForWorkAsync(std::stop_token()));
}

} // namespace

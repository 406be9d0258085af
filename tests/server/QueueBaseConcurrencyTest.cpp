#include "server/workspace/QueueBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using quorvale::php::languageserver::QueueBase;

/// Items wait (boundedly) until a second thread has joined the batch, so a
/// parallel batch shows its parallelism however loaded the machine is.
class ParallelQueue final : public QueueBase<int> {
public:
    ParallelQueue(std::stop_token token, int32_t degree) : QueueBase<int>(std::move(token), degree) {}

    std::mutex Lock;
    std::set<std::thread::id> Threads;
    std::atomic<int> Running{0}, MostRunning{0}, Ran{0};

protected:
    void Invoke(int&) override {
        int now = Running.fetch_add(1) + 1;
        for (int most = MostRunning.load(); now > most && !MostRunning.compare_exchange_weak(most, now);) {
        }
        {
            std::lock_guard lock(Lock);
            Threads.insert(std::this_thread::get_id());
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (MostRunning.load() < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        Running.fetch_sub(1);
        Ran.fetch_add(1);
    }
};

TEST(QueueBaseConcurrencyTest, ABatchOfFiveOrMoreRunsInParallelWithinTheDegree) {
    ParallelQueue queue(std::stop_token(), 2);
    for (int i = 0; i < 40; ++i)
        queue.Enqueue(i);
    EXPECT_TRUE(queue.NextAsync());
    EXPECT_EQ(queue.Ran.load(), 40);
    EXPECT_EQ(queue.MostRunning.load(), 2); // at least two threads, never more than the degree
    EXPECT_GE(queue.Threads.size(), 2u);
    EXPECT_EQ(queue.Pending().Count(), 0);
}

/// Counts what ran.
class CountingQueue final : public QueueBase<int> {
public:
    using QueueBase<int>::QueueBase;
    std::atomic<int> Sum{0};

protected:
    void Invoke(int& item) override { Sum.fetch_add(item); }
};

// Producers on several threads while the loop steps and waits: every item runs
// once, no enqueue after the emptiness check is missed, and a disposal ends
// the wait.
TEST(QueueBaseConcurrencyTest, ProducersAndTheLoopNeverLoseAnItem) {
    CountingQueue queue(std::stop_token(), 4);
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        while (queue.NextAsync() && queue.WaitForWorkAsync(std::stop_token())) {
        }
        stop.store(true);
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([&] {
            for (int i = 1; i <= 300; ++i) {
                queue.Enqueue(1);
                if (i % 50 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    for (auto& producer : producers)
        producer.join();
    // Every item was counted as pending; the counter's return to zero ends the load.
    EXPECT_TRUE(queue.Pending().AwaitZero().Wait(std::chrono::seconds(60)));
    EXPECT_EQ(queue.Sum.load(), 900);
    queue.Dispose();
    loop.join();
    EXPECT_TRUE(stop.load());
}

} // namespace

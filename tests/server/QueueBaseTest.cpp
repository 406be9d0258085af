#include "server/workspace/QueueBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using quorvale::php::languageserver::QueueBase;

/// Records which thread ran each item and what `Finally` was told.
class RecordingQueue final : public QueueBase<int> {
public:
    RecordingQueue(std::stop_token token, int32_t degree) : QueueBase<int>(std::move(token), degree) {}

    std::mutex Lock;
    std::vector<int> Ran;
    std::vector<std::pair<int, bool>> Finished;
    std::vector<std::thread::id> Threads;
    int Enqueued = 0;

protected:
    void Invoke(int& item) override {
        if (item < 0)
            throw std::runtime_error("bad item");
        std::lock_guard lock(Lock);
        Ran.push_back(item);
        Threads.push_back(std::this_thread::get_id());
    }
    void Finally(int& item, bool success) override {
        std::lock_guard lock(Lock);
        Finished.emplace_back(item, success);
        if (item == -2)
            throw std::logic_error("bad finish"); // swallowed too
    }
    void OnEnqueue(const int&) override { ++Enqueued; }
    void OnIdle() override {
        std::lock_guard lock(Lock);
        RanWhenIdle.push_back(Ran.size());
    }

public:
    // How many items had run at each idle moment.
    std::vector<std::size_t> RanWhenIdle;
};

// Idle once the last queued item ended: not between the batches of one
// queue-full, and once for items of a parallel batch that end together;
// failing items count as ended.
TEST(QueueBaseTest, IdleOnceTheLastQueuedItemEnded) {
    struct Case {
        const char* Name;
        int32_t Degree;
        std::vector<int> Items;
    };
    std::vector<int> many(2000);
    for (int i = 0; i < 2000; ++i)
        many[i] = i % 7 == 0 ? -1 : i;
    for (const Case& c : {Case{"two batches, one after another", 1, many}, Case{"parallel", 4, many},
                          Case{"small", 8, {1, 2}}}) {
        SCOPED_TRACE(c.Name);
        RecordingQueue queue(std::stop_token(), c.Degree);
        for (int round = 1; round <= 2; ++round) {
            if (round == 1)
                queue.EnqueueRange(c.Items);
            else
                for (int item : c.Items)
                    queue.Enqueue(item);
            while (queue.Count() != 0)
                queue.NextAsync();
            ASSERT_EQ(queue.RanWhenIdle.size(), static_cast<std::size_t>(round));
            EXPECT_EQ(queue.Finished.size(), round * c.Items.size());
            EXPECT_EQ(queue.RanWhenIdle.back(), queue.Ran.size());
        }
    }
}

TEST(QueueBaseTest, BatchesOfAtMost1024AndSmallBatchesInOrderOnTheCallingThread) {
    struct Case {
        int items;
        int32_t degree;
        std::vector<std::size_t> batches; // items run by each step
        bool inOrderHere;                 // every item in queue order on the stepping thread
    } cases[] = {
        {4, 8, {4}, true}, // fewer than five: one after another
        {5, 1, {5}, true}, // a degree of one: one after another
        {2000, 1, {1024, 976}, true},
        {0, 4, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, degree " << c.degree);
        RecordingQueue queue(std::stop_token(), c.degree);
        for (int i = 0; i < c.items; ++i)
            queue.Enqueue(i);
        EXPECT_EQ(queue.Pending().Count(), c.items);
        std::size_t before = 0;
        for (std::size_t batch : c.batches) {
            EXPECT_TRUE(queue.NextAsync());
            EXPECT_EQ(queue.Ran.size() - before, batch);
            before = queue.Ran.size();
        }
        EXPECT_TRUE(queue.NextAsync()); // nothing left: still running
        EXPECT_EQ(queue.Ran.size(), static_cast<std::size_t>(c.items));
        EXPECT_EQ(queue.Pending().Count(), 0);
        EXPECT_EQ(queue.Enqueued, c.items);
        if (c.inOrderHere) {
            for (std::size_t i = 0; i < queue.Ran.size(); ++i) {
                EXPECT_EQ(queue.Ran[i], static_cast<int>(i));
                EXPECT_EQ(queue.Threads[i], std::this_thread::get_id());
            }
        }
    }
}

TEST(QueueBaseTest, AFailingItemIsFinishedWithFalseAndTheBatchGoesOn) {
    for (int32_t degree : {1, 4}) {
        RecordingQueue queue(std::stop_token(), degree);
        queue.EnqueueRange(std::vector<int>{1, -1, 2, -2, 3, 4});
        EXPECT_EQ(queue.Enqueued, 6); // the range form runs the enqueue step too
        EXPECT_TRUE(queue.NextAsync());
        std::sort(queue.Finished.begin(), queue.Finished.end());
        EXPECT_EQ(queue.Finished, (std::vector<std::pair<int, bool>>{
                                      {-2, false}, {-1, false}, {1, true}, {2, true}, {3, true}, {4, true}}));
        EXPECT_EQ(queue.Pending().Count(), 0);
    }
}

TEST(QueueBaseTest, AfterDisposalQueuedItemsAreCountedDownWithoutRunning) {
    RecordingQueue queue(std::stop_token(), 1);
    queue.Enqueue(1);
    queue.Enqueue(2);
    queue.Dispose();
    queue.Dispose(); // a second call does nothing
    EXPECT_FALSE(queue.NextAsync());
    EXPECT_TRUE(queue.Ran.empty());
    EXPECT_TRUE(queue.Finished.empty());
    EXPECT_EQ(queue.Pending().Count(), 0);
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_FALSE(queue.WaitForWorkAsync(std::stop_token()));
}

/// Records the worker it was asked to start.
class RecordingFactory final : public quorvale::php::languageserver::IWorkerFactory {
public:
    std::shared_ptr<quorvale::php::languageserver::IWorker> Started;
    std::stop_token Token;
    std::shared_future<void> StartBackgroundWorker(std::shared_ptr<quorvale::php::languageserver::IWorker> worker,
                                                   std::stop_token token) override {
        Started = std::move(worker);
        Token = token;
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    }
};

TEST(QueueBaseTest, StartMakesTheQueueAndStartsItsLoopWithItsToken) {
    RecordingFactory factory;
    std::stop_source lifetime;
    auto queue = QueueBase<int>::Start<RecordingQueue>(factory, lifetime.get_token(), 0);
    EXPECT_EQ(factory.Started, queue);
    lifetime.request_stop();
    EXPECT_TRUE(factory.Token.stop_requested());
    EXPECT_GE(queue->MaxDegreeOfParallelism(), 1); // below 1: the processor count
}

TEST(QueueBaseTest, TheWaitAnswersAtOnceWhenItemsAreQueued) {
    RecordingQueue queue(std::stop_token(), 1);
    queue.Enqueue(7);
    EXPECT_TRUE(queue.WaitForWorkAsync(std::stop_token()));
    // A stopped token ends an empty wait.
    queue.NextAsync();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(queue.WaitForWorkAsync(stop.get_token()));
}

} // namespace

namespace {

/// Items weigh what they say; a light item waits for the heaviest to start.
class WeighedQueue final : public QueueBase<int> {
public:
    WeighedQueue(std::stop_token token, int32_t degree) : QueueBase<int>(std::move(token), degree) {}

    std::promise<void> HeaviestStarted;
    std::shared_future<void> Started = HeaviestStarted.get_future().share();
    std::atomic<int> LateWaits{0};

protected:
    void Invoke(int& item) override {
        if (item == Heaviest) {
            HeaviestStarted.set_value();
            return;
        }
        // Were the items run in the batch's order, the heaviest (queued last)
        // would start only after every light one had given up waiting.
        if (Started.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
            ++LateWaits;
    }
    std::size_t Weight(const int& item) const override { return static_cast<std::size_t>(item); }

public:
    static constexpr int Heaviest = 1000;
};

} // namespace

// A parallel batch starts its heaviest items first: a large file queued last
// does not run alone at the batch's end.
TEST(QueueBaseTest, AParallelBatchStartsItsHeaviestItemFirst) {
    std::stop_source stop;
    WeighedQueue queue(stop.get_token(), 2);
    queue.EnqueueRange(std::vector<int>{1, 2, 1, 3, 1, WeighedQueue::Heaviest});
    queue.NextAsync();
    EXPECT_EQ(queue.LateWaits.load(), 0);
    EXPECT_EQ(queue.Pending().Count(), 0);
}

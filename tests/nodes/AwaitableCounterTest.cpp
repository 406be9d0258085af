/*
 * Takes one counter at a time through small steps and checks the task that AwaitZero hands out:
 * when it completes, when it is cancelled and where its continuations run. In most tests Increment
 * lifts the count off zero first, because at zero the task comes back already completed. The
 * expectations between the steps pin down which single step ends the task, so the order of the
 * calls is the substance of each test.
 */
#include "nodes/AwaitableCounter.h"

#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

using php::kestrune::language::nodes::AwaitableCounter;
using namespace std::chrono_literals;

namespace {

TEST(AwaitableCounterTest, ZeroCompletesAtOnce) {
    AwaitableCounter counter;
    const auto task = counter.AwaitZero();
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.Result());
    EXPECT_TRUE(task.Wait(0ms));
}

TEST(AwaitableCounterTest, AWaitEndsWhenTheCountReturnsToZero) {
    AwaitableCounter counter;
    counter.Increment();
    counter.Increment();
    const auto task = counter.AwaitZero();
    EXPECT_FALSE(task.IsCompleted());
    // Result on a pending task throws instead of blocking until the count gets back to zero.
    EXPECT_THROW(task.Result(), quorvale::InvalidOperationException);
    counter.Decrement();
    // The count went from 2 to 1, so a wait of zero length, which only polls, still finds the task
    // pending.
    EXPECT_FALSE(task.Wait(0ms));
    counter.Decrement();
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.Result());

    // Still at zero: completed at once. Work again: a fresh, pending task.
    EXPECT_TRUE(counter.AwaitZero().IsCompleted());
    counter.Increment();
    const auto next = counter.AwaitZero();
    EXPECT_FALSE(next.IsCompleted());
    EXPECT_TRUE(task.IsCompleted()); // the old one stays completed
    counter.Decrement();
    EXPECT_TRUE(next.Result());
}

TEST(AwaitableCounterTest, WaitersOfOnePendingPeriodShareOneTask) {
    AwaitableCounter counter;
    counter.Increment();
    const auto first = counter.AwaitZero();
    const auto second = counter.AwaitZero();
    counter.Decrement();
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
}

TEST(AwaitableCounterTest, BelowZeroOnlyTheCountedDecrementCompletes) {
    AwaitableCounter counter;
    counter.Decrement(); // -1: nobody waits
    const auto task = counter.AwaitZero();
    EXPECT_FALSE(task.IsCompleted()); // -1 is not zero
    counter.Increment();              // 0: an increment never completes
    EXPECT_FALSE(task.IsCompleted());
    counter.Decrement(); // 0 -> -1: only exactly zero completes a single step
    EXPECT_FALSE(task.IsCompleted());
    counter.Decrement(1); // -1 -> -2: a counted decrement completes at zero or below
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(counter.Count(), -2);

    // A fresh counter, as the first one stands at -2. Here 1 - 3 = -2 jumps past zero without
    // landing on it, and the waiter must still end.
    AwaitableCounter several;
    several.Increment();
    const auto overshot = several.AwaitZero();
    several.Decrement(3);
    EXPECT_TRUE(overshot.Result());
}

TEST(AwaitableCounterTest, DisposeCancelsThePendingWait) {
    // Declared outside the block so that the task can be looked at after the counter is gone.
    std::optional<AwaitableCounter::Task> task;
    {
        AwaitableCounter counter;
        counter.Increment();
        task = counter.AwaitZero();
        counter.Dispose();
        EXPECT_TRUE(task->IsCanceled());
        EXPECT_THROW(task->Result(), quorvale::languageserver::jsonrpc::OperationCanceledException);
        counter.Dispose(); // a second dispose does nothing more
    }
    // No Dispose call this time: the counter is destroyed with its count at 1, and that alone must
    // cancel the task.
    std::optional<AwaitableCounter::Task> orphan;
    {
        AwaitableCounter counter;
        counter.Increment();
        orphan = counter.AwaitZero();
    }
    EXPECT_TRUE(orphan->IsCanceled());
}

TEST(AwaitableCounterTest, ContinuationsRunOnThePoolOnceTheTaskEnds) {
    AwaitableCounter counter;
    counter.Increment();
    const auto task = counter.AwaitZero();
    std::promise<std::thread::id> ran;
    task.OnCompleted([&] { ran.set_value(std::this_thread::get_id()); });
    auto result = ran.get_future();
    EXPECT_EQ(result.wait_for(20ms), std::future_status::timeout);
    counter.Decrement();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    // A different thread id shows that Decrement did not run the continuation inline on its
    // caller.
    EXPECT_NE(result.get(), std::this_thread::get_id());

    std::promise<void> late; // added after the end: queued at once
    task.OnCompleted([&] { late.set_value(); });
    EXPECT_EQ(late.get_future().wait_for(10s), std::future_status::ready);
}

TEST(AwaitableCounterTest, AThreadWaitsWithATimeout) {
    AwaitableCounter counter;
    counter.Increment();
    const auto task = counter.AwaitZero();
    EXPECT_FALSE(task.Wait(10ms));
    // Declared after the counter, so the jthread is joined before the counter it refers to is
    // destroyed.
    std::jthread worker([&] {
        std::this_thread::sleep_for(20ms);
        counter.Decrement();
    });
    EXPECT_TRUE(task.Wait(10s));
    EXPECT_TRUE(task.Result());
}

} // namespace

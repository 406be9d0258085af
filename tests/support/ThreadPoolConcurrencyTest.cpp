// Delayed tasks of the thread pool: waiting holds no worker, a stop request
// ends the wait at once, and a task that is due runs without a stop.
#include "support/ThreadPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stop_token>
#include <vector>

namespace quorvale::languageserver::jsonrpc {
namespace {

using namespace std::chrono_literals;

// A wait far longer than any test run: only a stop request ends it.
constexpr std::chrono::milliseconds Forever = std::chrono::hours(24);

TEST(ThreadPoolConcurrencyTest, DelayedTasksHoldNoWorkerAndRunWhenStopped) {
    ThreadPool pool(2);
    // More waiting tasks than workers: were a worker to wait for each, the
    // plain task below would never start.
    std::vector<std::stop_source> sources(6);
    std::vector<std::promise<bool>> ran(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
        pool.QueueAfter(Forever, sources[i].get_token(),
                        [&ran, &sources, i] { ran[i].set_value(sources[i].stop_requested()); });
    std::promise<void> plain;
    pool.Queue([&plain] { plain.set_value(); });
    plain.get_future().get();

    // Each stop ends its own wait only, and the task sees the stop.
    sources[3].request_stop();
    EXPECT_TRUE(ran[3].get_future().get());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i == 3)
            continue;
        sources[i].request_stop();
        EXPECT_TRUE(ran[i].get_future().get()) << i;
    }
}

TEST(ThreadPoolConcurrencyTest, DueTasksRunWithoutStopAndStoppedTokensRunAtOnce) {
    ThreadPool pool(2);
    std::stop_source never;
    // A task due sooner than the one the timer waits for runs when it is due,
    // with no stop.
    std::promise<void> late;
    std::promise<void> early;
    std::shared_ptr<std::stop_source> lateStop = std::make_shared<std::stop_source>();
    pool.QueueAfter(Forever, lateStop->get_token(), [&late] { late.set_value(); });
    pool.QueueAfter(1ms, never.get_token(), [&early] { early.set_value(); });
    early.get_future().get();
    lateStop->request_stop();
    late.get_future().get();

    // A token stopped before the task is queued runs it without waiting.
    std::stop_source stopped;
    stopped.request_stop();
    std::promise<void> atOnce;
    pool.QueueAfter(Forever, stopped.get_token(), [&atOnce] { atOnce.set_value(); });
    atOnce.get_future().get();
}

} // namespace
} // namespace quorvale::languageserver::jsonrpc

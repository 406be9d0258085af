/*
 * Runs scripted workers through the worker loop, first directly with RunAsync and then on the
 * background through a factory. The loop alternates a step with a wait for work until one of them
 * returns false, a stop is requested or an exception is thrown. The workers count their calls, so
 * the tests can tell how a run ended and whether the worker was disposed. The last test covers how
 * long disposing the factory waits for workers that are still running.
 */
#include "app/WorkerFactory.h"
#include "app/WorkerFactoryExtensions.h"
#include "server/IDisposable.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace quorvale::php::languageserver;

namespace {

// The counters are plain ints, so with a background worker read them only after get() on its
// handle has returned or thrown.
struct ScriptedWorker final : IWorker, IDisposable {
    // Has no default, and calling an empty std::function throws, so set it before the worker runs.
    std::function<bool(int)> step; // given the step number
    std::function<bool()> wait = [] { return true; };
    int steps = 0;
    int waits = 0;
    int disposals = 0;

    bool NextAsync() override { return step(++steps); }
    bool WaitForWorkAsync(std::stop_token) override {
        ++waits;
        return wait();
    }
    void Dispose() override { ++disposals; }
};

// A wait comes only between two steps. With n < 5 the steps 1 to 4 return true and are each
// followed by a wait, and step 5 returns false and ends the run: five steps, four waits. A wait
// that returns false ends the run as well, without another step.
TEST(WorkerLoopTest, StepsWaitsAndDisposal) {
    ScriptedWorker once;
    once.step = [](int) { return false; };
    WorkerFactoryExtensions::RunAsync(once);
    EXPECT_EQ(once.steps, 1);
    EXPECT_EQ(once.waits, 0);
    EXPECT_EQ(once.disposals, 1);

    ScriptedWorker five;
    five.step = [](int n) { return n < 5; };
    WorkerFactoryExtensions::RunAsync(five);
    EXPECT_EQ(five.steps, 5);
    EXPECT_EQ(five.waits, 4);
    EXPECT_EQ(five.disposals, 1);

    ScriptedWorker waitEnds;
    waitEnds.step = [](int) { return true; };
    waitEnds.wait = [] { return false; };
    WorkerFactoryExtensions::RunAsync(waitEnds);
    EXPECT_EQ(waitEnds.steps, 1);
    EXPECT_EQ(waitEnds.disposals, 1);
}

TEST(WorkerLoopTest, TokenAndFailures) {
    std::stop_source source;
    ScriptedWorker stopped;
    stopped.step = [&](int n) {
        // The stop is requested from inside step 2, which still returns true, so only the token
        // can end this run.
        if (n == 2)
            source.request_stop();
        return true;
    };
    WorkerFactoryExtensions::RunAsync(stopped, source.get_token());
    EXPECT_EQ(stopped.steps, 2); // the step in progress finishes
    EXPECT_EQ(stopped.disposals, 1);

    ScriptedWorker cancelled;
    // Cancellation counts as a normal end: RunAsync swallows this exception and still disposes the
    // worker.
    cancelled.step = [](int) -> bool { throw quorvale::languageserver::jsonrpc::OperationCanceledException(); };
    WorkerFactoryExtensions::RunAsync(cancelled);
    EXPECT_EQ(cancelled.disposals, 1);

    ScriptedWorker failing;
    failing.step = [](int) -> bool { throw quorvale::InvalidOperationException("x"); };
    EXPECT_THROW(WorkerFactoryExtensions::RunAsync(failing), quorvale::InvalidOperationException);
    // Any other exception reaches the caller, and on that path the loop leaves the worker
    // undisposed.
    EXPECT_EQ(failing.disposals, 0);
}

TEST(WorkerLoopTest, BackgroundWorkers) {
    WorkerFactory factory;
    // The null check throws from the call itself, not later through the returned handle.
    EXPECT_THROW(factory.StartBackgroundWorker(nullptr, {}), quorvale::ArgumentNullException);

    auto worker = std::make_shared<ScriptedWorker>();
    worker->step = [](int n) { return n < 3; };
    // get() blocks until the run is over, which makes the counters below final.
    factory.StartBackgroundWorker(worker, {}).get();
    EXPECT_EQ(worker->steps, 3);
    EXPECT_EQ(worker->disposals, 1);

    std::stop_source source;
    // The stop comes before the start, so the worker takes no step and the handle reports the
    // cancellation as an exception, whereas RunAsync returns normally when its token stops it.
    source.request_stop();
    auto never = std::make_shared<ScriptedWorker>();
    never->step = [](int) { return false; };
    auto handle = factory.StartBackgroundWorker(never, source.get_token());
    EXPECT_THROW(handle.get(), quorvale::languageserver::jsonrpc::OperationCanceledException);
    EXPECT_EQ(never->steps, 0);
    factory.Dispose();
}

TEST(WorkerLoopTest, DisposeWaitsForTheRunningWorkersUpToItsBound) {
    // A worker still running when the factory is disposed ends before the
    // disposal returns: what it refers to (a project, a document) is freed
    // right after.
    {
        // The bound is far longer than the test needs, so Dispose can return in time only because
        // the worker ended.
        WorkerFactory factory(std::chrono::minutes(10));
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> ended{false};
        auto worker = std::make_shared<ScriptedWorker>();
        // Capturing by reference is fine here because the worker has ended before these locals go
        // out of scope.
        worker->step = [&](int) {
            released.wait();
            ended.store(true);
            return false;
        };
        auto handle = factory.StartBackgroundWorker(worker, {});
        // Drops the test's own reference, so the running work has to keep the worker alive by
        // itself.
        worker.reset();
        // Released only a while later: a disposal that did not wait would be
        // over by then (the row cannot fail otherwise; it may miss the fault
        // on a machine slower than that).
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release.set_value();
        });
        factory.Dispose();
        EXPECT_TRUE(ended.load());
        EXPECT_EQ(factory.Running(), 0);
        releaser.join();
        handle.get();
    }
    // A worker that does not end holds the disposal only for its bound.
    WorkerFactory factory(std::chrono::milliseconds(1));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto worker = std::make_shared<ScriptedWorker>();
    // The future is captured by value because this worker is still running after Dispose returns;
    // the copy keeps the shared state reachable whatever happens to the local.
    worker->step = [released](int) {
        released.wait();
        return false;
    };
    auto handle = factory.StartBackgroundWorker(worker, {});
    factory.Dispose();
    // Giving up after the bound does not stop the worker: it still counts as running.
    EXPECT_EQ(factory.Running(), 1);
    // Without the release the worker would block forever, and get() with it.
    release.set_value();
    handle.get();
}

} // namespace

// Sixteen threads add and finish work at random while waiters keep asking for
// the return to zero, block on it for a moment or leave a continuation. Each
// round ends with one short burst of work from zero and back, so that the
// last return to zero of the round comes right after the spent completion was
// dropped, while waiters are between looking at the count and installing a
// fresh one. Every task handed out during the round must then have ended,
// within a generous limit, before the next round starts (a later round's
// return to zero would hide a lost wake-up).
#include "nodes/AwaitableCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

using php::kestrune::language::nodes::AwaitableCounter;
using namespace std::chrono_literals;

namespace {

constexpr int Workers = 16;
constexpr int Waiters = 8;
constexpr int Rounds = 300;
constexpr int StepsPerRound = 40;
constexpr int ClosingBursts = 4;
constexpr std::size_t MaxTasksPerWaiter = 64;
constexpr auto TimeLimit = 20s;

TEST(AwaitableCounterConcurrencyTest, EveryWaiterEndsOnceTheWorkDrains) {
    AwaitableCounter counter;
    std::barrier start(Workers + Waiters + 1);
    std::barrier finish(Workers + Waiters + 1);
    std::atomic<int> workersDone{0};
    std::atomic<bool> roundOver{false};
    std::atomic<int64_t> continuationsQueued{0};
    std::atomic<int64_t> continuationsRun{0};
    std::vector<std::vector<AwaitableCounter::Task>> tasks(Waiters);

    std::vector<std::jthread> threads;
    for (int w = 0; w < Workers; ++w) {
        threads.emplace_back([&, w] {
            std::mt19937 random(static_cast<uint32_t>(1000 + w));
            for (int round = 0; round < Rounds; ++round) {
                start.arrive_and_wait();
                int pending = 0;
                for (int step = 0; step < StepsPerRound; ++step) {
                    const uint32_t roll = random() % 8;
                    if (pending == 0 || roll < 3) {
                        counter.Increment();
                        ++pending;
                    } else if (roll == 3 && pending >= 2) {
                        counter.Decrement(2);
                        pending -= 2;
                    } else {
                        counter.Decrement();
                        --pending;
                    }
                    if (roll == 7)
                        std::this_thread::yield();
                }
                if (pending > 0 && random() % 2 == 0) {
                    counter.Decrement(pending);
                } else {
                    for (; pending > 0; --pending)
                        counter.Decrement();
                }
                workersDone.fetch_add(1, std::memory_order_acq_rel);
                if (w == 0) {
                    // The closer: once everyone else is done, from zero to
                    // one and back, a few times.
                    while (workersDone.load(std::memory_order_acquire) < Workers)
                        std::this_thread::yield();
                    for (int burst = 0; burst < ClosingBursts; ++burst) {
                        counter.Increment();
                        std::this_thread::yield();
                        counter.Decrement();
                    }
                    roundOver.store(true, std::memory_order_release);
                }
                finish.arrive_and_wait();
            }
        });
    }
    for (int w = 0; w < Waiters; ++w) {
        threads.emplace_back([&, w] {
            std::mt19937 random(static_cast<uint32_t>(2000 + w));
            for (int round = 0; round < Rounds; ++round) {
                start.arrive_and_wait();
                auto& mine = tasks[static_cast<std::size_t>(w)];
                while (!roundOver.load(std::memory_order_acquire)) {
                    auto task = counter.AwaitZero();
                    switch (random() % 4) {
                    case 0:
                        task.Wait(std::chrono::milliseconds(random() % 2));
                        break;
                    case 1:
                        continuationsQueued.fetch_add(1, std::memory_order_relaxed);
                        // Release, so the test's return (and the reuse of its frame) comes
                        // after the continuation's last touch of it.
                        task.OnCompleted([&] { continuationsRun.fetch_add(1, std::memory_order_release); });
                        break;
                    default:
                        break;
                    }
                    if (mine.size() < MaxTasksPerWaiter && !task.IsCompleted())
                        mine.push_back(std::move(task));
                    else
                        std::this_thread::yield();
                }
                finish.arrive_and_wait();
            }
        });
    }

    int64_t checked = 0;
    int64_t hung = 0;
    for (int round = 0; round < Rounds; ++round) {
        start.arrive_and_wait();
        finish.arrive_and_wait();
        // Everyone waits at the next start while the round is checked.
        EXPECT_EQ(counter.Count(), 0) << "round " << round;
        EXPECT_TRUE(counter.AwaitZero().IsCompleted()) << "round " << round;
        const auto deadline = std::chrono::steady_clock::now() + TimeLimit;
        for (auto& mine : tasks) {
            for (const auto& task : mine) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                // A failure keeps the rounds going (every thread waits at the
                // barriers) rather than leaving them blocked.
                if (!task.Wait(std::max(left, 0ms))) {
                    ADD_FAILURE() << "a waiter of round " << round << " never ended";
                    ++hung;
                    continue;
                }
                EXPECT_TRUE(task.Result());
                ++checked;
            }
            mine.clear();
        }
        workersDone.store(0, std::memory_order_release);
        roundOver.store(false, std::memory_order_release);
    }
    threads.clear();

    const auto deadline = std::chrono::steady_clock::now() + TimeLimit;
    while (continuationsRun.load(std::memory_order_acquire) < continuationsQueued.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(continuationsRun.load(), continuationsQueued.load());
    EXPECT_EQ(hung, 0);
    EXPECT_GT(checked, 0);
    RecordProperty("tasks_checked", std::to_string(checked));
}

} // namespace

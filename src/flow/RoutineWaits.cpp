#include "flow/RoutineWaits.h"

#include "syntax/LargeStackRunner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace quorvale::php::controlflow::analysis {

namespace {

// One registry for the process: waits are rare (a routine wanted while
// another thread analyses it), releases many; a release takes the lock only
// when someone waits.
std::mutex lock;
std::condition_variable_any released;
std::atomic<int32_t> waiters{0};
/// Work identity → the status it waits for.
std::unordered_map<int32_t, const RoutineAnalysisStatus*> waitingFor;
std::atomic<std::size_t> waits{0};
std::atomic<std::size_t> watchdogEnds{0};
thread_local int32_t noWait = 0;

/// A holder that is still working after this long is taken to be stuck
/// behind a lock this wait cannot see: the waiter goes on without it.
constexpr std::chrono::seconds Watchdog{30};

/// Whether the holder `holder` waits, through a chain of waits, for `me`.
/// Under `lock`.
bool WaitsFor(int32_t holder, int32_t me) {
    for (std::size_t steps = 0; steps <= waitingFor.size(); ++steps) {
        const auto found = waitingFor.find(holder);
        if (found == waitingFor.end())
            return false;
        holder = found->second->InProgress.load(std::memory_order_seq_cst);
        if (holder == me)
            return true;
        if (holder == 0 || holder == RoutineAnalysisStatus::UnknownHolder)
            return false;
    }
    return false;
}

} // namespace

RoutineWaits::Outcome RoutineWaits::Await(const RoutineAnalysisStatus& status, std::stop_token stop) {
    const int32_t me = syntax::LargeStackRunner::WorkIdentity();
    const auto isFree = [&] { return status.InProgress.load(std::memory_order_seq_cst) == 0; };
    std::unique_lock guard(lock);
    const auto giveUp = std::chrono::steady_clock::now() + Watchdog;
    while (true) {
        const int32_t holder = status.InProgress.load(std::memory_order_seq_cst);
        if (holder == 0)
            return Outcome::Released;
        if (holder == me || holder == RoutineAnalysisStatus::UnknownHolder)
            return Outcome::Held;
        if (noWait > 0 || stop.stop_requested())
            return Outcome::GivenUp;
        if (WaitsFor(holder, me))
            return Outcome::Cycle;
        waitingFor[me] = &status;
        waiters.fetch_add(1, std::memory_order_seq_cst);
        // Woken by every release: the holder may have changed, and with it
        // the chain of waits to check.
        const bool free = released.wait_until(guard, stop, giveUp, [&] {
            return isFree() || status.InProgress.load(std::memory_order_seq_cst) != holder;
        });
        waiters.fetch_sub(1, std::memory_order_seq_cst);
        waitingFor.erase(me);
        if (free && isFree()) {
            waits.fetch_add(1, std::memory_order_relaxed);
            return Outcome::Released;
        }
        if (!free && !stop.stop_requested()) {
            watchdogEnds.fetch_add(1, std::memory_order_relaxed);
            return Outcome::GivenUp;
        }
    }
}

void RoutineWaits::Release(RoutineAnalysisStatus& status) noexcept {
    status.InProgress.store(0, std::memory_order_seq_cst);
    if (waiters.load(std::memory_order_seq_cst) > 0) {
        std::lock_guard guard(lock);
        released.notify_all();
    }
}

RoutineWaits::NoWaitScope::NoWaitScope() noexcept {
    ++noWait;
}

RoutineWaits::NoWaitScope::~NoWaitScope() {
    --noWait;
}

std::size_t RoutineWaits::Waits() noexcept {
    return waits.load(std::memory_order_relaxed);
}

std::size_t RoutineWaits::WatchdogEnds() noexcept {
    return watchdogEnds.load(std::memory_order_relaxed);
}

} // namespace quorvale::php::controlflow::analysis

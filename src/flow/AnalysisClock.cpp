/*
 * Provides interruptible waiting against real time or against a time moved by hand. In the manual
 * clock one condition variable serves both sides: sleepers wait for now_ to reach their due time,
 * and AwaitSleepers waits for the set of due times to change.
 */
#include "flow/AnalysisClock.h"

#include <iterator>

namespace quorvale::php::controlflow::analysis {

namespace {

class SteadyAnalysisClock final : public AnalysisClock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    bool WaitUntil(std::stop_token stop, TimePoint due) override {
        std::unique_lock lock(lock_);
        // The predicate is never true, so a spurious wake-up goes back to waiting; only the due
        // time or a stop ends it.
        wake_.wait_until(lock, stop, due, [] { return false; });
        return !stop.stop_requested();
    }

private:
    std::mutex lock_;
    std::condition_variable_any wake_;
};

} // namespace

std::shared_ptr<AnalysisClock> AnalysisClock::Steady() {
    // Each waiter waits on its own token; one shared clock is enough.
    static const auto clock = std::make_shared<SteadyAnalysisClock>();
    return clock;
}

AnalysisClock::TimePoint ManualAnalysisClock::Now() const {
    std::lock_guard lock(lock_);
    return now_;
}

bool ManualAnalysisClock::WaitUntil(std::stop_token stop, TimePoint due) {
    std::unique_lock lock(lock_);
    if (now_ < due) {
        // Two threads may share a due time. Erasing by iterator later removes this thread's entry
        // alone.
        const auto entry = dues_.insert(due);
        changed_.notify_all();
        changed_.wait(lock, stop, [&] { return now_ >= due; });
        dues_.erase(entry);
        // A stopped sleeper changes the count without Advance, so AwaitSleepers must look again.
        changed_.notify_all();
    }
    return !stop.stop_requested();
}

void ManualAnalysisClock::Advance(std::chrono::steady_clock::duration by) {
    std::lock_guard lock(lock_);
    now_ += by;
    changed_.notify_all();
}

bool ManualAnalysisClock::AwaitSleepers(std::size_t count, std::chrono::seconds failsafe) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, failsafe, [&] { return SleepersLocked() == count; });
}

// Needs lock_ held. At time 10 with dues 10, 15 and 15 the result is 2.
std::size_t ManualAnalysisClock::SleepersLocked() const {
    // A thread whose time has come counts no more, though it may not have
    // woken yet.
    return static_cast<std::size_t>(std::distance(dues_.upper_bound(now_), dues_.end()));
}

} // namespace quorvale::php::controlflow::analysis

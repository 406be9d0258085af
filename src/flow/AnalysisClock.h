// The time the background re-analysis waits by: the steady clock, or a clock
// that tests move by hand.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>

namespace quorvale::php::controlflow::analysis {

class AnalysisClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~AnalysisClock() = default;
    virtual TimePoint Now() const = 0;
    /// Waits until `due`; false when `stop` was requested first.
    virtual bool WaitUntil(std::stop_token stop, TimePoint due) = 0;

    /// The steady clock, shared.
    static std::shared_ptr<AnalysisClock> Steady();

protected:
    AnalysisClock() = default;
    AnalysisClock(const AnalysisClock&) = default;
    AnalysisClock& operator=(const AnalysisClock&) = default;
};

/// A clock that moves only when `Advance` is called.
class ManualAnalysisClock final : public AnalysisClock {
public:
    TimePoint Now() const override;
    bool WaitUntil(std::stop_token stop, TimePoint due) override;

    void Advance(std::chrono::steady_clock::duration by);
    /// Waits until exactly `count` threads wait for a time still to come;
    /// false when that did not happen within `failsafe` (a test gone wrong).
    bool AwaitSleepers(std::size_t count, std::chrono::seconds failsafe = std::chrono::seconds(60));

private:
    mutable std::mutex lock_;
    std::condition_variable_any changed_;
    TimePoint now_{};
    // The times the waiting threads wait for.
    std::multiset<TimePoint> dues_;

    std::size_t SleepersLocked() const;
};

} // namespace quorvale::php::controlflow::analysis

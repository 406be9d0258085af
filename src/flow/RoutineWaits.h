// Waiting for a routine that another thread is analysing, so that what an
// analysis finds does not depend on which thread reached a routine first.
#pragma once

#include "types/RoutineAnalysisStatus.h"

#include <cstddef>
#include <cstdint>
#include <stop_token>

namespace quorvale::php::controlflow::analysis {

class RoutineWaits {
public:
    RoutineWaits() = delete;

    enum class Outcome : uint8_t {
        /// No analysis of the routine runs any more: ask again.
        Released,
        /// The work on this thread runs it itself (or its holder is unknown).
        Held,
        /// The holder waits, through others, for this work: a cycle of
        /// routines across threads, answered as a routine in progress.
        Cycle,
        /// Stopped, or waiting here is not allowed, or the watchdog gave up.
        GivenUp,
    };

    /// Waits until `status` is no longer held by another thread's work. Each
    /// waiter records what it waits for, and one that would close a cycle of
    /// waits is answered `Cycle` instead, so that waits never deadlock.
    static Outcome Await(const RoutineAnalysisStatus& status, std::stop_token stop = {});

    /// Sets `status` free (it was held by this work) and wakes its waiters.
    static void Release(RoutineAnalysisStatus& status) noexcept;

    /// While one lives, the work on this thread holds a lock that other
    /// analyses may need: it does not wait (its requests are answered
    /// `GivenUp`).
    class NoWaitScope {
    public:
        NoWaitScope() noexcept;
        ~NoWaitScope();
        NoWaitScope(const NoWaitScope&) = delete;
        NoWaitScope& operator=(const NoWaitScope&) = delete;
    };

    /// Waits that ended with the routine released, in the whole process (a
    /// figure for tests and benchmarks).
    static std::size_t Waits() noexcept;
    /// Waits that the watchdog ended, in the whole process.
    static std::size_t WatchdogEnds() noexcept;
};

} // namespace quorvale::php::controlflow::analysis

#include "server/PeriodicWorker.h"

#include "text/Exceptions.h"

#include <algorithm>

namespace quorvale::php::languageserver {

PeriodicWorker::PeriodicWorker(std::chrono::milliseconds interval, std::function<void()> action)
    : interval_(interval), action_(std::move(action)) {
    if (!action_)
        throw ArgumentNullException("action");
}

void PeriodicWorker::SetInterval(std::chrono::milliseconds interval) noexcept {
    {
        // Stored under the lock, so that a wait between its test and its
        // sleep cannot miss the change.
        std::lock_guard lock(lock_);
        interval_.store(interval, std::memory_order_release);
    }
    wake_.notify_all();
}

bool PeriodicWorker::NextAsync() {
    if (IsDisposed())
        return false;
    action_();
    return !IsDisposed();
}

void PeriodicWorker::WakeAt(std::chrono::steady_clock::time_point when) {
    {
        std::lock_guard lock(lock_);
        if (when >= wakeAt_)
            return;
        wakeAt_ = when;
    }
    wake_.notify_all();
}

bool PeriodicWorker::WaitForWorkAsync(std::stop_token token) {
    using Clock = std::chrono::steady_clock;
    if (IsDisposed())
        return false;
    const Clock::time_point start = Clock::now();
    std::unique_lock lock(lock_);
    while (!IsDisposed() && !token.stop_requested()) {
        // The interval counts from the start of the wait, as it is now: a
        // shorter one set meanwhile ends the wait at its own deadline.
        std::chrono::milliseconds interval = Interval();
        Clock::time_point deadline = std::min(start + interval, wakeAt_);
        if (Clock::now() >= deadline)
            break;
        // An earlier turn or another interval asked for meanwhile ends this
        // sleep, and the loop takes the new deadline.
        Clock::time_point asked = wakeAt_;
        wake_.wait_until(lock, token, deadline,
                         [&] { return IsDisposed() || wakeAt_ != asked || Interval() != interval; });
    }
    // The turn that follows serves every request that has fallen due.
    if (wakeAt_ <= Clock::now())
        wakeAt_ = Clock::time_point::max();
    return !IsDisposed() && !token.stop_requested();
}

void PeriodicWorker::Dispose() {
    {
        std::lock_guard lock(lock_);
        disposed_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
}

} // namespace quorvale::php::languageserver

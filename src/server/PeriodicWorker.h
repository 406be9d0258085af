// A worker that runs one action every interval until it is disposed or the
// server's lifetime ends. A turn can be asked for earlier (WakeAt), so that
// work that falls due between two turns is not left waiting for the next.
//
// Threads: NextAsync and WaitForWorkAsync run on the worker's own loop;
// SetInterval, WakeAt and Dispose come from any thread and end a wait in
// progress. The owner waits for the loop to end before destroying it.
#pragma once

#include "server/IDisposable.h"
#include "server/IWorker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace quorvale::php::languageserver {

class PeriodicWorker final : public IWorker, public IDisposable {
public:
    /// A missing action fails with ArgumentNullException("action").
    PeriodicWorker(std::chrono::milliseconds interval, std::function<void()> action);

    std::chrono::milliseconds Interval() const noexcept { return interval_.load(std::memory_order_acquire); }
    /// Any thread. Also applies to a wait in progress: it ends once the new
    /// interval has passed since it began (at once when that has passed).
    void SetInterval(std::chrono::milliseconds interval) noexcept;
    /// Ends the wait for the next turn no later than `when`; of two requests
    /// the earlier one stands until its turn has come.
    void WakeAt(std::chrono::steady_clock::time_point when);

    /// Runs the action unless disposed; false once disposed.
    bool NextAsync() override;
    /// Sleeps one interval, or until a requested turn (a disposal or the
    /// token ends it early).
    bool WaitForWorkAsync(std::stop_token token) override;
    void Dispose() override;
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }

private:
    std::atomic<std::chrono::milliseconds> interval_;
    std::function<void()> action_;
    std::atomic<bool> disposed_{false};
    std::mutex lock_;
    std::condition_variable_any wake_;
    // Guarded by lock_; max() while no turn is asked for.
    std::chrono::steady_clock::time_point wakeAt_ = std::chrono::steady_clock::time_point::max();
};

} // namespace quorvale::php::languageserver

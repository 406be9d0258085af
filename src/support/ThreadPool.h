// The process-wide pool of worker threads for short tasks. It lives until the
// process ends (it is never destroyed, so exiting never waits for a task).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace quorvale::languageserver::jsonrpc {

class ThreadPool {
public:
    static ThreadPool& Shared();

    explicit ThreadPool(unsigned threads);
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    /// Stops the workers after the queued tasks.
    ~ThreadPool();

    /// Runs `task` on a worker; a task must not throw.
    void Queue(std::function<void()> task);
    /// Runs `task` on a worker once `delay` has passed, or as soon as `stop`
    /// is requested. No worker is held while it waits, so a burst of delayed
    /// requests waits side by side instead of in turns of the pool's size.
    void QueueAfter(std::chrono::milliseconds delay, std::stop_token stop, std::function<void()> task);
    std::size_t ThreadCount() const noexcept { return workers_.size(); }

private:
    struct Delayed;
    using Clock = std::chrono::steady_clock;

    void Work(std::stop_token stop);
    /// The timer thread: hands each delayed task to the workers when it is due
    /// or stopped.
    void Time(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::jthread> workers_;

    std::mutex timerMutex_;
    std::condition_variable_any timerReady_;
    std::multimap<Clock::time_point, std::shared_ptr<Delayed>> delayed_;
    std::vector<std::shared_ptr<Delayed>> stopped_; // taken out of `delayed_` by their stop request
    std::once_flag timerStarted_;
    std::jthread timer_;
};

} // namespace quorvale::languageserver::jsonrpc

// The process-wide pool of worker threads for short tasks. It lives until the
// process ends (it is never destroyed, so exiting never waits for a task).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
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
    std::size_t ThreadCount() const noexcept { return workers_.size(); }

private:
    void Work(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::jthread> workers_;
};

} // namespace quorvale::languageserver::jsonrpc

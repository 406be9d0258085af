#include "support/ThreadPool.h"
#include "text/Processors.h"

#include <algorithm>

namespace quorvale::languageserver::jsonrpc {

ThreadPool& ThreadPool::Shared() {
    // Deliberately leaked: worker threads may still run at process exit.
    static ThreadPool* pool = new ThreadPool(std::max(2, text::ProcessorCount()));
    return *pool;
}

ThreadPool::ThreadPool(unsigned threads) {
    workers_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        workers_.emplace_back([this](std::stop_token stop) { Work(std::move(stop)); });
}

ThreadPool::~ThreadPool() {
    for (auto& worker : workers_)
        worker.request_stop();
    ready_.notify_all();
    workers_.clear();
}

void ThreadPool::Queue(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
}

void ThreadPool::Work(std::stop_token stop) {
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            if (!ready_.wait(lock, stop, [this] { return !tasks_.empty(); }))
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace quorvale::languageserver::jsonrpc

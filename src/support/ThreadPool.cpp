/*
 * Runs queued tasks on a fixed set of workers, with one extra timer thread for delayed tasks. A
 * delayed entry waits in a map ordered by due time until the timer finds it due or its stop
 * callback moves it to stopped_; either way the timer thread passes it to Queue. The task is not
 * told which of the two happened. One mutex guards the task queue, the other the timer's
 * collections.
 */
#include "support/ThreadPool.h"
#include "text/Processors.h"

#include <algorithm>
#include <optional>

namespace quorvale::languageserver::jsonrpc {

struct ThreadPool::Delayed {
    std::function<void()> Task;
    // Lets the stop callback erase its own entry without a search; multimap iterators survive
    // changes to other entries.
    std::multimap<Clock::time_point, std::shared_ptr<Delayed>>::iterator Where;
    bool Waiting = false; // in `delayed_`; guarded by the timer's mutex
    // Last, so that it is deregistered before the rest goes.
    std::optional<std::stop_callback<std::function<void()>>> OnStop;
};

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
    // The timer queues tasks: it stops first.
    if (timer_.joinable()) {
        timer_.request_stop();
        timer_.join();
    }
    // All workers are asked to stop before clear joins them one by one, so they finish the
    // remaining tasks side by side.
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

void ThreadPool::QueueAfter(std::chrono::milliseconds delay, std::stop_token stop, std::function<void()> task) {
    // The timer thread starts on first use, and call_once keeps concurrent callers from starting
    // two.
    std::call_once(timerStarted_, [this] { timer_ = std::jthread([this](std::stop_token s) { Time(std::move(s)); }); });
    auto delayed = std::make_shared<Delayed>();
    delayed->Task = std::move(task);
    {
        std::lock_guard lock(timerMutex_);
        delayed->Where = delayed_.emplace(Clock::now() + delay, delayed);
        delayed->Waiting = true;
    }
    timerReady_.notify_one();
    // Registered outside the lock: a stop requested already runs it here.
    // `delayed` is kept alive until then, even if its task has run meanwhile.
    Delayed* entry = delayed.get();
    delayed->OnStop.emplace(std::move(stop), [this, entry] {
        {
            std::lock_guard lock(timerMutex_);
            // Whoever clears Waiting first under the lock owns the hand-over, so the task is
            // queued once. After that Where no longer points to a live entry.
            if (!entry->Waiting)
                return;
            entry->Waiting = false;
            stopped_.push_back(std::move(entry->Where->second));
            delayed_.erase(entry->Where);
        }
        timerReady_.notify_one();
    });
}

void ThreadPool::Time(std::stop_token stop) {
    std::unique_lock lock(timerMutex_);
    while (!stop.stop_requested()) {
        std::vector<std::shared_ptr<Delayed>> ready;
        ready.swap(stopped_);
        // The map is sorted by due time, so the scan stops at the first later entry: with 5, 10
        // and 20 ms due and 12 passed, two are taken.
        for (const Clock::time_point now = Clock::now(); !delayed_.empty() && delayed_.begin()->first <= now;) {
            delayed_.begin()->second->Waiting = false;
            ready.push_back(std::move(delayed_.begin()->second));
            delayed_.erase(delayed_.begin());
        }
        if (!ready.empty()) {
            // Released so that QueueAfter and stop callbacks are not held up; the collections may
            // change meanwhile, hence the fresh pass.
            lock.unlock();
            for (std::shared_ptr<Delayed>& delayed : ready)
                Queue([delayed = std::move(delayed)] { delayed->Task(); });
            lock.lock();
            continue;
        }
        if (delayed_.empty()) {
            timerReady_.wait(lock, stop, [this] { return !delayed_.empty() || !stopped_.empty(); });
        } else {
            const Clock::time_point due = delayed_.begin()->first;
            // Wakes early if a sooner entry arrives: asleep for 500 ms, the timer must notice a
            // new 100 ms task.
            timerReady_.wait_until(lock, stop, due, [this, due] {
                return !stopped_.empty() || delayed_.empty() || delayed_.begin()->first < due;
            });
        }
    }
}

void ThreadPool::Work(std::stop_token stop) {
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // The wait returns whether a task is there, even after a stop request, so a worker
            // leaves only once the queue is empty.
            if (!ready_.wait(lock, stop, [this] { return !tasks_.empty(); }))
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace quorvale::languageserver::jsonrpc

// The batched work queue behind the workspace pipeline (read, parse,
// analyse): producers on any thread enqueue items; the queue's own worker
// loop takes them in batches of at most 1024, in parallel on the shared
// thread pool from five items and a degree of two (heaviest first), one
// after another otherwise.
#pragma once

#include "nodes/AwaitableCounter.h"
#include "server/IDisposable.h"
#include "server/IWorker.h"
#include "server/IWorkerFactory.h"
#include "support/ThreadPool.h"
#include "text/Processors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace quorvale::php::languageserver {

/// Items run outside the lock, several at once in a parallel batch, so
/// `Invoke` and `Finally` must be safe to run concurrently on different
/// items. Make queues with `Start`, which also starts their worker loop.
template <class T>
class QueueBase : public IWorker, public IDisposable {
public:
    static constexpr std::size_t BatchLimit = 1024;
    /// Smaller batches run one after another: a parallel loop costs more.
    static constexpr std::size_t MinParallelBatch = 5;
    /// After a wake-up, so that a burst of enqueues forms one batch.
    static constexpr std::chrono::milliseconds BurstDelay{100};

    /// Makes the queue and starts its loop with the queue's token.
    template <class Queue, class... Args>
    static std::shared_ptr<Queue> Start(IWorkerFactory& factory, std::stop_token token, Args&&... args) {
        auto queue = std::make_shared<Queue>(token, std::forward<Args>(args)...);
        factory.StartBackgroundWorker(queue, token);
        return queue;
    }

    /// `maxDegreeOfParallelism` below 1 means the processor count.
    QueueBase(std::stop_token token, int32_t maxDegreeOfParallelism)
        : token_(std::move(token)),
          degree_(maxDegreeOfParallelism > 0
                      ? maxDegreeOfParallelism
                      : text::ProcessorCount()) {}
    ~QueueBase() override = default;
    QueueBase(const QueueBase&) = delete;
    QueueBase& operator=(const QueueBase&) = delete;

    void Enqueue(T item) {
        OnEnqueue(item);
        pending_.Increment();
        open_.fetch_add(1, std::memory_order_acq_rel);
        {
            std::lock_guard lock(lock_);
            items_.push_back(std::move(item));
            signalled_ = true;
        }
        signal_.notify_all();
    }
    /// Every item gets the enqueue step too, so counts a step keeps stay
    /// balanced with `Finally` whichever form queued the item.
    template <class Items>
    void EnqueueRange(Items&& items) {
        std::vector<T> batch;
        for (auto&& item : items) {
            T copy(std::forward<decltype(item)>(item));
            OnEnqueue(copy);
            pending_.Increment();
            open_.fetch_add(1, std::memory_order_acq_rel);
            batch.push_back(std::move(copy));
        }
        {
            std::lock_guard lock(lock_);
            for (T& item : batch)
                items_.push_back(std::move(item));
            signalled_ = true;
        }
        signal_.notify_all();
    }

    /// Items queued and not yet finished.
    ::php::kestrune::language::nodes::AwaitableCounter& Pending() noexcept { return pending_; }
    int32_t MaxDegreeOfParallelism() const noexcept { return degree_; }
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }
    std::size_t Count() const {
        std::lock_guard lock(lock_);
        return items_.size();
    }

    /// The first call ends the loop at its next step or wait; items still
    /// queued are then counted down without running.
    void Dispose() override {
        if (disposed_.exchange(true, std::memory_order_acq_rel))
            return;
        {
            std::lock_guard lock(lock_);
            signalled_ = true;
        }
        signal_.notify_all();
        pending_.Dispose();
    }

    /// One batch; false once disposed.
    bool NextAsync() override {
        std::vector<T> batch;
        {
            std::lock_guard lock(lock_);
            const std::size_t n = std::min(items_.size(), BatchLimit);
            // The batch leaves the list before it runs: producers append
            // meanwhile, which may move the list's storage.
            batch.reserve(n);
            std::move(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(n), std::back_inserter(batch));
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(n));
            if (items_.size() < items_.capacity() * 9 / 10)
                items_.shrink_to_fit();
        }
        if (!batch.empty()) {
            if (batch.size() >= MinParallelBatch && degree_ >= 2)
                RunParallel(batch);
            else
                for (T& item : batch)
                    SafeInvoke(item);
            pending_.Decrement(static_cast<int32_t>(batch.size()));
        }
        return !IsDisposed();
    }

    /// True at once when items are queued; otherwise sleeps until an enqueue
    /// (no enqueue after the check is missed), a disposal or the token, then
    /// `BurstDelay` more unless `StartsAtOnce`. True when items are queued.
    bool WaitForWorkAsync(std::stop_token token) override {
        std::unique_lock lock(lock_);
        if (IsDisposed())
            return false;
        if (!items_.empty())
            return true;
        // A signal left over from items a step already took says nothing.
        signalled_ = false;
        signal_.wait(lock, token, [&] { return signalled_ || IsDisposed(); });
        if (IsDisposed() || token.stop_requested())
            return false;
        if (StartsAtOnce())
            return !items_.empty();
        const auto until = std::chrono::steady_clock::now() + BurstDelay;
        signal_.wait_until(lock, token, until, [&] { return IsDisposed(); });
        return !IsDisposed() && !items_.empty();
    }

protected:
    /// The work on one item.
    virtual void Invoke(T& item) = 0;
    /// The finishing step of one item, told whether `Invoke` succeeded.
    virtual void Finally(T& item, bool success) {
        (void)item;
        (void)success;
    }
    /// Runs first in every enqueue, on the producer's thread.
    virtual void OnEnqueue(const T& item) { (void)item; }
    /// Whether the queued items start without the burst delay; asked under
    /// the queue's lock.
    virtual bool StartsAtOnce() const { return false; }
    /// Runs after the item that leaves none queued and none running, on the
    /// thread that ran it; an item queued meanwhile makes a later moment.
    virtual void OnIdle() {}
    /// A rough measure of an item's work; 0 when unknown. A parallel batch
    /// starts its heaviest items first, so that a large one does not run
    /// alone at the batch's end while the other workers wait for the next.
    virtual std::size_t Weight(const T& item) const {
        (void)item;
        return 0;
    }

    const std::stop_token& Token() const noexcept { return token_; }

private:
    // An exception from the work or the finishing step of one item never
    // stops the batch.
    void SafeInvoke(T& item) noexcept {
        if (IsDisposed()) {
            Finish();
            return;
        }
        bool success = false;
        try {
            Invoke(item);
            success = true;
        } catch (...) {
        }
        try {
            Finally(item, success);
        } catch (...) {
        }
        Finish();
    }

    // One item is done or skipped. The count falls to zero once per idle
    // moment, however many items end at the same time.
    void Finish() noexcept {
        if (open_.fetch_sub(1, std::memory_order_acq_rel) != 1 || IsDisposed())
            return;
        try {
            OnIdle();
        } catch (...) {
        }
    }

    // The calling thread and up to degree - 1 pool tasks take indexes from
    // one atomic counter. A task that starts after the batch is done finds
    // no index left and never touches the batch.
    void RunParallel(std::vector<T>& batch) {
        struct Loop {
            std::atomic<std::size_t> next{0};
            std::atomic<std::size_t> done{0};
            std::size_t count = 0;
            std::mutex lock;
            std::condition_variable finished;
            QueueBase* queue = nullptr;
            T* items = nullptr;
            // The order to run the items in, or none for the batch's order.
            std::vector<std::size_t> order;
            std::stop_token token;

            void Run() {
                for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
                    // A cancelled loop skips the rest; each index still counts as done.
                    if (!token.stop_requested())
                        queue->SafeInvoke(items[order.empty() ? i : order[i]]);
                    else
                        queue->Finish();
                    if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                        std::lock_guard guard(lock);
                        finished.notify_all();
                    }
                }
            }
        };
        auto loop = std::make_shared<Loop>();
        loop->count = batch.size();
        loop->queue = this;
        loop->items = batch.data();
        loop->token = token_;
        std::vector<std::size_t> weights(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i)
            weights[i] = Weight(batch[i]);
        if (std::any_of(weights.begin(), weights.end(), [](std::size_t w) { return w != 0; })) {
            loop->order.resize(batch.size());
            for (std::size_t i = 0; i < batch.size(); ++i)
                loop->order[i] = i;
            std::stable_sort(loop->order.begin(), loop->order.end(),
                             [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
        }
        const std::size_t helpers = std::min<std::size_t>(static_cast<std::size_t>(degree_), batch.size()) - 1;
        for (std::size_t i = 0; i < helpers; ++i)
            quorvale::languageserver::jsonrpc::ThreadPool::Shared().Queue([loop] { loop->Run(); });
        loop->Run();
        std::unique_lock guard(loop->lock);
        loop->finished.wait(guard, [&] { return loop->done.load(std::memory_order_acquire) == loop->count; });
    }

    std::stop_token token_;
    const int32_t degree_;
    ::php::kestrune::language::nodes::AwaitableCounter pending_;
    // Items queued or running, counted down one by one.
    std::atomic<int64_t> open_{0};
    std::atomic<bool> disposed_{false};
    mutable std::mutex lock_;
    std::condition_variable_any signal_;
    bool signalled_ = false; // guarded by lock_
    std::vector<T> items_;   // guarded by lock_
};

} // namespace quorvale::php::languageserver

// A count of pending background work (package indexing, project loading)
// whose return to zero completes a task that waiters can block on or continue
// from.
//
// Threading: every method may be called from any thread. The count changes by
// atomic adds only. The pending completion is installed the first time
// somebody waits while work is pending, completed when the count returns to
// zero, and dropped by the next increment from zero, so the next wait gets a
// fresh one. Its pointer is guarded by a mutex held only to read, install or
// drop it, never while completing it (std::atomic<std::shared_ptr> in
// libstdc++ is opaque to the thread sanitiser). Continuations run on the
// shared thread pool, never on the thread that completes the task.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace php::kestrune::language::nodes {

class AwaitableCounter {
    struct Completion;

public:
    /// What `AwaitZero` gives: a shared handle to one completion, which ends
    /// once, with true (the count reached zero) or cancelled (the counter was
    /// disposed).
    class Task {
    public:
        /// Completed or cancelled.
        bool IsCompleted() const noexcept;
        bool IsCanceled() const noexcept;

        /// Waits at most `timeout`; true when the task has ended.
        bool Wait(std::chrono::milliseconds timeout) const;

        /// True once completed; a cancelled task throws
        /// `OperationCanceledException`, one still running
        /// `InvalidOperationException`.
        bool Result() const;

        /// Queues `continuation` on the shared thread pool once the task has
        /// ended (at once when it has). Like every pool task it must not throw.
        void OnCompleted(std::function<void()> continuation) const;

    private:
        friend class AwaitableCounter;
        explicit Task(std::shared_ptr<Completion> completion) noexcept : completion_(std::move(completion)) {}

        std::shared_ptr<Completion> completion_;
    };

    AwaitableCounter() = default;
    AwaitableCounter(const AwaitableCounter&) = delete;
    AwaitableCounter& operator=(const AwaitableCounter&) = delete;
    /// Disposes: a pending wait is cancelled.
    ~AwaitableCounter();

    void Increment();
    void Decrement();
    /// Lowers the count by `count`; reaching zero or below completes the
    /// pending wait.
    void Decrement(int32_t count);

    /// A task that completes when the count is next zero: one already
    /// completed when it is zero now.
    Task AwaitZero();

    /// Cancels the pending wait, if any, and drops it.
    void Dispose();

    int32_t Count() const noexcept { return counter_.load(std::memory_order_acquire); }

private:
    void CompletePending();

    std::atomic<int32_t> counter_{0};
    std::mutex completionLock_;
    std::shared_ptr<Completion> completion_;
};

} // namespace php::kestrune::language::nodes

#include "nodes/AwaitableCounter.h"

#include "support/OperationCanceledException.h"
#include "support/ThreadPool.h"
#include "text/Exceptions.h"

#include <utility>

namespace php::kestrune::language::nodes {

struct AwaitableCounter::Completion {
    enum class State : int32_t { Pending, Completed, Canceled };

    /// Ends the completion unless it has ended; the continuations go to the
    /// thread pool after the lock is released.
    bool TryEnd(State final) {
        std::vector<std::function<void()>> continuations;
        {
            std::lock_guard lock(mutex);
            if (state.load(std::memory_order_relaxed) != State::Pending)
                return false;
            state.store(final, std::memory_order_release);
            continuations.swap(this->continuations);
        }
        ended.notify_all();
        for (auto& continuation : continuations)
            quorvale::languageserver::jsonrpc::ThreadPool::Shared().Queue(std::move(continuation));
        return true;
    }

    std::mutex mutex;
    std::condition_variable ended;
    std::atomic<State> state{State::Pending};
    std::vector<std::function<void()>> continuations;
};

bool AwaitableCounter::Task::IsCompleted() const noexcept {
    return completion_->state.load(std::memory_order_acquire) != Completion::State::Pending;
}

bool AwaitableCounter::Task::IsCanceled() const noexcept {
    return completion_->state.load(std::memory_order_acquire) == Completion::State::Canceled;
}

bool AwaitableCounter::Task::Wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(completion_->mutex);
    return completion_->ended.wait_for(lock, timeout, [&] {
        return completion_->state.load(std::memory_order_relaxed) != Completion::State::Pending;
    });
}

bool AwaitableCounter::Task::Result() const {
    switch (completion_->state.load(std::memory_order_acquire)) {
    case Completion::State::Completed:
        return true;
    case Completion::State::Canceled:
        throw quorvale::languageserver::jsonrpc::OperationCanceledException();
    case Completion::State::Pending:
        break;
    }
    throw quorvale::InvalidOperationException("The task has not completed.");
}

void AwaitableCounter::Task::OnCompleted(std::function<void()> continuation) const {
    {
        std::lock_guard lock(completion_->mutex);
        if (completion_->state.load(std::memory_order_relaxed) == Completion::State::Pending) {
            completion_->continuations.push_back(std::move(continuation));
            return;
        }
    }
    quorvale::languageserver::jsonrpc::ThreadPool::Shared().Queue(std::move(continuation));
}

AwaitableCounter::~AwaitableCounter() {
    Dispose();
}

void AwaitableCounter::Increment() {
    if (counter_.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    // Back to work from zero: a completed wait is spent. Only a completion
    // that has ended is dropped, tested and dropped under one lock, so a
    // fresh one installed meanwhile by a new waiter stays.
    std::lock_guard lock(completionLock_);
    if (completion_ && completion_->state.load(std::memory_order_acquire) != Completion::State::Pending)
        completion_.reset();
}

void AwaitableCounter::Decrement() {
    if (counter_.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
        CompletePending();
}

void AwaitableCounter::Decrement(int32_t count) {
    if (counter_.fetch_sub(count, std::memory_order_acq_rel) - count <= 0)
        CompletePending();
}

AwaitableCounter::Task AwaitableCounter::AwaitZero() {
    if (counter_.load(std::memory_order_acquire) == 0) {
        static const std::shared_ptr<Completion> completed = [] {
            auto done = std::make_shared<Completion>();
            done->TryEnd(Completion::State::Completed);
            return done;
        }();
        return Task(completed);
    }
    std::shared_ptr<Completion> completion;
    {
        std::lock_guard lock(completionLock_);
        if (!completion_)
            completion_ = std::make_shared<Completion>();
        completion = completion_;
    }
    // The count may have reached zero between the test above and the install:
    // the decrement that took it there found no completion to end, and no
    // other would come. The lock orders this read after that decrement's look
    // at the slot, so one of the two sees the other.
    if (counter_.load(std::memory_order_acquire) == 0)
        completion->TryEnd(Completion::State::Completed);
    return Task(std::move(completion));
}

void AwaitableCounter::Dispose() {
    std::shared_ptr<Completion> completion;
    {
        std::lock_guard lock(completionLock_);
        completion.swap(completion_);
    }
    if (completion)
        completion->TryEnd(Completion::State::Canceled);
}

void AwaitableCounter::CompletePending() {
    std::shared_ptr<Completion> completion;
    {
        std::lock_guard lock(completionLock_);
        completion = completion_;
    }
    if (completion)
        completion->TryEnd(Completion::State::Completed);
}

} // namespace php::kestrune::language::nodes

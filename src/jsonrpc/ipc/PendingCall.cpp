/*
 * Holds the outcome of one call, where response, time-out, cancellation and pipe end may race. The
 * mutex and the completed flag let the first one win, and waiters are woken after the lock is
 * released.
 */
#include "jsonrpc/ipc/PendingCall.h"

#include "text/Exceptions.h"

namespace quorvale::languageserver::ipc {

bool PendingCall::TrySetResult(SerializedPipeResponse response) {
    {
        std::lock_guard lock(mutex_);
        if (completed_)
            return false;
        completed_ = true;
        response_ = std::move(response);
    }
    done_.notify_all();
    return true;
}

// The failure must not be null, since Get takes a null failure to mean that a response is present.
bool PendingCall::TrySetException(std::exception_ptr failure) {
    {
        std::lock_guard lock(mutex_);
        if (completed_)
            return false;
        completed_ = true;
        failure_ = std::move(failure);
    }
    done_.notify_all();
    return true;
}

bool PendingCall::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate handles spurious wake-ups and a completion that came before the wait.
    return done_.wait_for(lock, timeout, [this] { return completed_; });
}

SerializedPipeResponse PendingCall::Get() {
    std::lock_guard lock(mutex_);
    if (!completed_)
        throw InvalidOperationException("The call has not completed.");
    if (failure_)
        std::rethrow_exception(failure_);
    return *response_;
}

} // namespace quorvale::languageserver::ipc

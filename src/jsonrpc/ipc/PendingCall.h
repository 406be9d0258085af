// The completion of one call of the engine: completed once, with the response
// of its call id or with a failure; later completions are ignored. Waiters
// block on their own thread, so completing never runs a waiter's work on the
// completing (processing) thread.
#pragma once

#include "jsonrpc/ipc/SerializedPipeResponse.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

namespace quorvale::languageserver::ipc {

class PendingCall {
public:
    /// False when the call was already completed.
    bool TrySetResult(SerializedPipeResponse response);
    bool TrySetException(std::exception_ptr failure);

    /// Waits at most `timeout`; true when completed.
    bool Wait(std::chrono::milliseconds timeout);
    /// The response, or the failure rethrown; only after completion.
    SerializedPipeResponse Get();

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool completed_ = false;
    std::optional<SerializedPipeResponse> response_;
    std::exception_ptr failure_;
};

} // namespace quorvale::languageserver::ipc

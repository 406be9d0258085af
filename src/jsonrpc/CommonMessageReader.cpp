/*
 * Passes decoded messages from the enqueuing thread to a consumer that waits and then takes. The
 * mutex guards queue_, while count_ mirrors its size so that the usual tests need no lock. Each
 * change of the queue must therefore store the new count before unlocking.
 */
#include "jsonrpc/CommonMessageReader.h"

#include <chrono>

namespace quorvale::languageserver::jsonrpc {

void CommonMessageReader::Enqueue(std::optional<RpcRequest> message) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(message));
        count_.store(queue_.size(), std::memory_order_release);
    }
    arrival_.notify_all();
}

bool CommonMessageReader::TryGetRequest(std::optional<RpcRequest>& message) {
    if (count_.load(std::memory_order_acquire) == 0 || IsDisposed())
        return false;
    std::lock_guard lock(mutex_);
    // The count was read before the lock was held, so another consumer may have taken the last
    // entry since.
    if (queue_.empty())
        return false;
    message = std::move(queue_.front());
    queue_.pop_front();
    count_.store(queue_.size(), std::memory_order_release);
    return true;
}

bool CommonMessageReader::WaitForRequestAsync(int32_t milliseconds) {
    // This holds for a closed reader with entries left too, although TryGetRequest then returns
    // false; a consumer loop has to test IsDisposed as well.
    if (count_.load(std::memory_order_acquire) != 0)
        return true;
    // The queue is tested under the same lock that Enqueue appends under, so
    // an arrival between the test and the wait cannot be missed.
    std::unique_lock lock(mutex_);
    auto ready = [this] { return !queue_.empty() || IsDisposed(); };
    if (milliseconds > 0)
        arrival_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    else
        arrival_.wait(lock, ready);
    return !queue_.empty();
}

void CommonMessageReader::Dispose() {
    {
        // The flag is atomic but still set under the lock: otherwise a waiter could test it, miss
        // the notification and sleep on.
        std::lock_guard lock(mutex_);
        closed_.store(true, std::memory_order_release);
    }
    arrival_.notify_all();
}

void CommonMessageReader::Log(const std::exception& failure) {
    writer_.WriteTelemetry(TelemetryParams::Exception(failure, std::nullopt));
}

} // namespace quorvale::languageserver::jsonrpc

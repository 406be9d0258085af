// The queue of decoded messages between the read loop and the server's
// worker loop. An entry may be empty (a body that was the JSON null).
#pragma once

#include "jsonrpc/CommonMessageWriter.h"
#include "jsonrpc/RpcRequest.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

namespace quorvale::languageserver::jsonrpc {

class CommonMessageReader {
public:
    explicit CommonMessageReader(CommonMessageWriter& writer) : writer_(writer) {}
    CommonMessageReader(const CommonMessageReader&) = delete;
    CommonMessageReader& operator=(const CommonMessageReader&) = delete;
    virtual ~CommonMessageReader() = default;

    void Enqueue(std::optional<RpcRequest> message);
    /// The oldest queued entry; false when there is none or the reader is
    /// closed (a closed reader hands out nothing, even with entries left).
    bool TryGetRequest(std::optional<RpcRequest>& message);
    /// Waits until a message is queued or `milliseconds` have passed (no
    /// limit for 0 or less); true when a message is queued.
    bool WaitForRequestAsync(int32_t milliseconds);

    bool IsDisposed() const noexcept { return closed_.load(std::memory_order_acquire); }
    /// Closes the reader; a waiter wakes at once.
    void Dispose();
    /// Reports a failure of the read loop as "telemetry/event".
    void Log(const std::exception& failure);

protected:
    CommonMessageWriter& writer_;

private:
    std::mutex mutex_;
    std::condition_variable arrival_;
    std::deque<std::optional<RpcRequest>> queue_;
    std::atomic<std::size_t> count_{0};
    std::atomic<bool> closed_{false};
};

} // namespace quorvale::languageserver::jsonrpc

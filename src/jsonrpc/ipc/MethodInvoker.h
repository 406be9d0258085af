// The calling side of a connection: numbers calls, keeps the pending ones
// and completes each with the response of its call id. Every wait is bounded:
// a call ends with its response, its time-out, its cancellation, or the end
// of the pipe.
#pragma once

#include "jsonrpc/ipc/IPipeInvoker.h"
#include "jsonrpc/ipc/IResponseHandler.h"
#include "jsonrpc/ipc/PipeState.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace quorvale::languageserver::ipc {

class IPipeSerializer;
class PendingCall;
class PipeMessageProcessor;
class PipeStreamWrapper;

class MethodInvoker final : public IPipeInvoker, public IResponseHandler {
public:
    /// Call ids abandoned (timed out or cancelled) whose late responses are
    /// still ignored; older ones are forgotten.
    static constexpr std::size_t kAbandonedCallLimit = 1024;

    MethodInvoker(std::shared_ptr<PipeStreamWrapper> stream, const PipeMessageProcessor& processor,
                  std::shared_ptr<const IPipeSerializer> serializer);
    ~MethodInvoker() override;

    std::string InvokeAsync(const PipeCall& call, std::stop_token stop, std::chrono::milliseconds timeout) override;
    void HandleResponse(SerializedPipeResponse response) override;

    /// Fails every waiting call with the failure of the final `state`, and
    /// every later one; called when the receive loop ends.
    void OnPipeEnded(PipeState state);

    /// Calls still waiting (for tests and diagnostics).
    std::size_t PendingCount() const;

private:
    void ThrowIfNotConnected() const;
    void Abandon(int32_t callId);

    std::shared_ptr<PipeStreamWrapper> stream_;
    const PipeMessageProcessor& processor_;
    std::shared_ptr<const IPipeSerializer> serializer_;
    mutable std::mutex tableLock_;
    std::unordered_map<int32_t, std::shared_ptr<PendingCall>> pending_;
    std::unordered_set<int32_t> abandoned_;
    std::deque<int32_t> abandonedOrder_;
    bool ended_ = false;
    std::atomic<int32_t> lastCallId_{0};
};

} // namespace quorvale::languageserver::ipc

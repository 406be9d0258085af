/*
 * Turns a blocking call into a request on the pipe and the response that answers it. The calling
 * thread enters a pending entry in a table, sends the request and sleeps on that entry; the thread
 * delivering responses takes the entry out by call id and completes it. One mutex guards the
 * table, the abandoned ids and the end flag, and entries are completed without holding it. A call
 * that gives up leaves its id behind, so a late answer can be told from one nobody asked for.
 */
#include "jsonrpc/ipc/MethodInvoker.h"

#include "jsonrpc/ipc/IOException.h"
#include "jsonrpc/ipc/PendingCall.h"
#include "jsonrpc/ipc/PipeInvokeFailedException.h"
#include "jsonrpc/ipc/PipeMessageProcessor.h"
#include "jsonrpc/ipc/PipeStreamWrapper.h"
#include "jsonrpc/ipc/TypedPipeRequest.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

#include <stop_token>

namespace quorvale::languageserver::ipc {

namespace {

// The fault is used for Faulted alone, as the inner cause. Connected yields null, which must not
// be rethrown.
std::exception_ptr StateFailure(PipeState state, std::exception_ptr fault) {
    switch (state) {
    case PipeState::NotOpened:
        return std::make_exception_ptr(IOException("Can only invoke methods after connecting the pipe."));
    case PipeState::Closed:
        return std::make_exception_ptr(IOException("Cannot invoke methods after the pipe has closed."));
    case PipeState::Faulted:
        return std::make_exception_ptr(IOException("Cannot invoke method. Pipe has faulted.", std::move(fault)));
    case PipeState::Connected:
        break;
    }
    return nullptr;
}

} // namespace

// The processor is kept by reference and must outlive the invoker.
MethodInvoker::MethodInvoker(std::shared_ptr<PipeStreamWrapper> stream, const PipeMessageProcessor& processor,
                             std::shared_ptr<const IPipeSerializer> serializer)
    : stream_(std::move(stream)), processor_(processor), serializer_(std::move(serializer)) {
    if (!stream_)
        throw ArgumentNullException("stream");
    if (!serializer_)
        throw ArgumentNullException("serializer");
}

MethodInvoker::~MethodInvoker() = default;

void MethodInvoker::ThrowIfNotConnected() const {
    PipeState state = processor_.State();
    if (state != PipeState::Connected)
        std::rethrow_exception(StateFailure(state, processor_.PipeFault()));
}

std::string MethodInvoker::InvokeAsync(const PipeCall& call, std::stop_token stop, std::chrono::milliseconds timeout) {
    ThrowIfNotConnected();
    // fetch_add returns the old value, so the first call gets id 1; concurrent callers get
    // different ids without the lock.
    int32_t callId = lastCallId_.fetch_add(1, std::memory_order_relaxed) + 1;
    TypedPipeRequest typed{callId, call.MethodName, call.Arguments, {}};
    // Serializing before the table entry exists means a failure here leaves nothing to clean up.
    SerializedPipeRequest request = typed.Serialize(*serializer_);

    auto pending = std::make_shared<PendingCall>();
    {
        std::lock_guard lock(tableLock_);
        // Tested under the lock that OnPipeEnded takes to empty the table: a call is either in the
        // table by then and failed there, or it sees the flag here. Otherwise it could wait out
        // its whole time-out on a dead pipe.
        if (ended_)
            std::rethrow_exception(StateFailure(processor_.State(), processor_.PipeFault()));
        // Entered before sending, because the response may arrive on the other thread before
        // SendMessage returns.
        pending_.emplace(callId, pending);
    }
    try {
        stream_->SendMessage(MessageType::Request, request, stop);
    } catch (...) {
        // Nothing will ever answer a call that was not sent.
        std::lock_guard lock(tableLock_);
        pending_.erase(callId);
        throw;
    }

    {
        // If stop is already requested, the callback runs right here and the wait ends at once.
        // Its destructor waits for a running callback, so the captured reference stays valid.
        std::stop_callback onCancel(stop, [&pending] {
            pending->TrySetException(
                std::make_exception_ptr(jsonrpc::OperationCanceledException("Request has been canceled.")));
        });
        // A response may slip in just after the wait gives up; TrySetException then changes
        // nothing and Get returns that response.
        if (!pending->Wait(timeout))
            pending->TrySetException(std::make_exception_ptr(
                PipeInvokeFailedException("The call of '" + call.MethodName + "' got no answer within " +
                                          std::to_string(timeout.count()) + " ms.")));
    }

    SerializedPipeResponse response;
    try {
        response = pending->Get();
    } catch (...) {
        Abandon(callId);
        throw;
    }
    if (!response.Succeeded)
        throw PipeInvokeFailedException(response.Error);
    return std::move(response.Data);
}

void MethodInvoker::Abandon(int32_t callId) {
    std::lock_guard lock(tableLock_);
    // Already removed when the response or the end of the pipe completed it.
    if (pending_.erase(callId) == 0)
        return;
    abandoned_.insert(callId);
    abandonedOrder_.push_back(callId);
    // The 1025th entry pushes out the oldest. Its id may already have left the set through a late
    // answer, and erasing it again does nothing.
    if (abandonedOrder_.size() > kAbandonedCallLimit) {
        abandoned_.erase(abandonedOrder_.front());
        abandonedOrder_.pop_front();
    }
}

void MethodInvoker::HandleResponse(SerializedPipeResponse response) {
    std::shared_ptr<PendingCall> pending;
    {
        std::lock_guard lock(tableLock_);
        auto found = pending_.find(response.CallId);
        if (found != pending_.end()) {
            pending = std::move(found->second);
            pending_.erase(found);
        } else if (abandoned_.erase(response.CallId) != 0) {
            // The late answer to a call that timed out or was cancelled.
            return;
        } else {
            throw InvalidOperationException(
                "No pending call found for ID " + std::to_string(response.CallId) + ". A " +
                (response.Succeeded ? "successful response of " + std::to_string(response.Data.size()) + " bytes."
                                    : "failed response."));
        }
    }
    pending->TrySetResult(std::move(response));
}

void MethodInvoker::OnPipeEnded(PipeState state) {
    std::unordered_map<int32_t, std::shared_ptr<PendingCall>> waiting;
    {
        std::lock_guard lock(tableLock_);
        ended_ = true;
        waiting.swap(pending_);
    }
    std::exception_ptr failure = StateFailure(state, processor_.PipeFault());
    for (auto& [id, pending] : waiting)
        pending->TrySetException(failure);
}

std::size_t MethodInvoker::PendingCount() const {
    std::lock_guard lock(tableLock_);
    return pending_.size();
}

} // namespace quorvale::languageserver::ipc

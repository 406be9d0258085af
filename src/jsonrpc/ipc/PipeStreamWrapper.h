// Frames messages on the pipe: a varint body length, then the body. Sends
// are serialised by one lock so that two frames never interleave; reading
// and dispatching one message runs on the processing thread.
#pragma once

#include "jsonrpc/ipc/MessageType.h"
#include "jsonrpc/ipc/SerializedPipeRequest.h"
#include "jsonrpc/ipc/SerializedPipeResponse.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

namespace quorvale::languageserver::ipc {

class IRequestHandler;
class IResponseHandler;
class NamedPipeClientStream;

using PipeMessage = std::variant<SerializedPipeRequest, SerializedPipeResponse>;

class PipeStreamWrapper {
public:
    /// Longest body accepted or sent; a longer length faults the pipe.
    static constexpr int32_t kMaxMessageLength = 16 * 1024 * 1024;
    /// Longest wait for another sender to finish.
    static constexpr std::chrono::milliseconds kSendLockTimeout{5000};

    explicit PipeStreamWrapper(std::shared_ptr<NamedPipeClientStream> stream);

    void SetRequestHandler(IRequestHandler* handler) noexcept { requestHandler_.store(handler); }
    void SetResponseHandler(IResponseHandler* handler) noexcept { responseHandler_.store(handler); }

    /// Sends one message (type Request with a request, Response with a
    /// response); a stop request before the send lock is taken cancels it.
    void SendMessage(MessageType type, const PipeMessage& message, std::stop_token stop = {});

    /// Reads one message and hands it to its handler. The end of the pipe is
    /// OperationCanceledException "Pipe has closed."; anything else that fails
    /// faults the pipe.
    void ProcessMessage();

    /// The body of a message, without its length.
    static std::string EncodeBody(MessageType type, const PipeMessage& message);
    /// Parses a body; InvalidDataException when it is malformed.
    static PipeMessage ParseBody(std::string_view body);

private:
    std::string ReadBody();
    void ReadExactly(char* buffer, std::size_t count);

    std::shared_ptr<NamedPipeClientStream> stream_;
    // The one-slot write semaphore: a sender holds the slot for both writes.
    std::mutex slotMutex_;
    std::condition_variable slotFree_;
    bool slotTaken_ = false;
    std::atomic<IRequestHandler*> requestHandler_{nullptr};
    std::atomic<IResponseHandler*> responseHandler_{nullptr};
};

} // namespace quorvale::languageserver::ipc

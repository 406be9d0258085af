// Sends responses, notifications and the server's own requests from any
// thread. Each message is serialised outside any lock into an output buffer
// (one buffer is kept for reuse; a sender that finds none makes its own) and
// written with its frame under the writer's one lock.
#pragma once

#include "jsonrpc/EnvelopeOptions.h"
#include "jsonrpc/MessageType.h"
#include "jsonrpc/OutgoingRpcRequest.h"
#include "jsonrpc/RegistrationParams.h"
#include "jsonrpc/RpcNotification.h"
#include "jsonrpc/RpcResponse.h"
#include "jsonrpc/TelemetryParams.h"
#include "support/AnyValue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvale::languageserver::jsonrpc {

class CommonMessageWriter {
public:
    CommonMessageWriter() = default;
    CommonMessageWriter(const CommonMessageWriter&) = delete;
    CommonMessageWriter& operator=(const CommonMessageWriter&) = delete;
    virtual ~CommonMessageWriter();

    /// Writes one envelope; `Options` is the catalogue instance of its payload.
    /// Returns once the frame has been written and flushed. A serialisation
    /// failure writes nothing and goes to the caller.
    template <class Options, class Envelope>
    void Send(const Envelope& envelope) {
        std::unique_ptr<std::string> buffer = TakeBuffer();
        {
            JsonWriter writer(*buffer);
            envelope.template Serialize<Options>(writer);
        }
        {
            std::lock_guard lock(lock_);
            Write(buffer->data(), buffer->size());
        }
        GiveBack(std::move(buffer));
    }

    template <class Options, class T>
    void WriteResponse(const RpcResponse<T>& response) {
        Send<Options>(response);
    }

    template <class Options, class T>
    void WriteResultResponse(const RawJson& id, const T& result) {
        Send<Options>(RpcResponse<T>{&result, nullptr, id});
    }

    void WriteErrorResponse(const RawJson& id, int32_t code, std::u16string message);

    template <class Options, class T>
    void WriteNotification(std::u16string_view method, const T* params) {
        Send<Options>(RpcNotification<T>{method, params});
    }

    /// Sends a request of the server under the next id (4097 first) and
    /// returns that id.
    template <class Options, class T>
    int64_t SendRequest(std::u16string_view method, const T* params) {
        int64_t id = requestId_.fetch_add(1, std::memory_order_relaxed) + 1;
        Send<Options>(OutgoingRpcRequest<T>{method, params, *RawJson::Parse(std::to_string(id))});
        return id;
    }

    /// "window/logMessage"; nothing at all for an empty text.
    void WriteMessage(std::u16string_view text, MessageType type);
    /// "window/showMessage", also for an empty text.
    void SendShowMessage(std::u16string_view text, MessageType type);
    void WriteTelemetry(const TelemetryParams& params);
    void SendCodeLensRefresh();
    void SendInlayHintRefresh();

    /// "client/registerCapability" with one registration; returns the request id.
    template <class Options, class T>
    int64_t Registration(std::u16string_view id, std::u16string_view method, std::optional<T> registerOptions) {
        RegistrationParams<T> params;
        params.Registrations.emplace();
        params.Registrations->push_back(
            jsonrpc::Registration<T>{std::u16string(id), std::u16string(method), std::move(registerOptions)});
        return SendRequest<Options>(u"client/registerCapability", &params);
    }

protected:
    /// Writes one complete frame whose body is the first `count` bytes.
    virtual void Write(const char* bytes, std::size_t count) = 0;

private:
    std::unique_ptr<std::string> TakeBuffer();
    void GiveBack(std::unique_ptr<std::string> buffer) noexcept;

    std::mutex lock_;
    std::atomic<std::string*> cachedBuffer_{nullptr};
    std::atomic<int64_t> requestId_{4096};
};

} // namespace quorvale::languageserver::jsonrpc

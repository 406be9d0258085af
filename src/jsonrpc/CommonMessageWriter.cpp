/*
 * Builds the channel's fixed messages and manages the spare output buffer that Send uses.
 * TakeBuffer and GiveBack pass one string through the atomic cachedBuffer_, so two threads cannot
 * hold the same buffer.
 */
#include "jsonrpc/CommonMessageWriter.h"

#include "jsonrpc/LogMessageParams.h"
#include "jsonrpc/ShowMessageParams.h"

namespace quorvale::languageserver::jsonrpc {

CommonMessageWriter::~CommonMessageWriter() {
    // The slot owns its string through a raw pointer; the temporary unique_ptr deletes the one
    // left there.
    std::unique_ptr<std::string>(cachedBuffer_.exchange(nullptr));
}

std::unique_ptr<std::string> CommonMessageWriter::TakeBuffer() {
    std::unique_ptr<std::string> cached(cachedBuffer_.exchange(nullptr, std::memory_order_acq_rel));
    return cached ? std::move(cached) : std::make_unique<std::string>();
}

void CommonMessageWriter::GiveBack(std::unique_ptr<std::string> buffer) noexcept {
    buffer->clear(); // the capacity stays for the next message
    // Only an empty slot accepts the buffer. If two senders finish together, the first parks its
    // string; the second's exchange fails, release is skipped and its unique_ptr frees the string.
    std::string* expected = nullptr;
    if (cachedBuffer_.compare_exchange_strong(expected, buffer.get(), std::memory_order_acq_rel))
        buffer.release();
}

void CommonMessageWriter::WriteErrorResponse(const RawJson& id, int32_t code, std::u16string message) {
    ResponseError error;
    error.Code = code;
    error.Message = std::move(message);
    // The envelope holds the address of a local, which is enough because Send serialises before it
    // returns.
    Send<EnvelopeOptions>(RpcResponse<AnyValue>{nullptr, &error, id});
}

void CommonMessageWriter::WriteMessage(std::u16string_view text, MessageType type) {
    if (text.empty())
        return;
    LogMessageParams params{type, std::u16string(text)};
    WriteNotification<EnvelopeOptions>(u"window/logMessage", &params);
}

void CommonMessageWriter::SendShowMessage(std::u16string_view text, MessageType type) {
    ShowMessageParams params{type, std::u16string(text)};
    WriteNotification<EnvelopeOptions>(u"window/showMessage", &params);
}

void CommonMessageWriter::WriteTelemetry(const TelemetryParams& params) {
    WriteNotification<EnvelopeOptions>(u"telemetry/event", &params);
}

void CommonMessageWriter::SendCodeLensRefresh() {
    // AnyValue only gives the null params a type. The request id is dropped here.
    SendRequest<EnvelopeOptions, AnyValue>(u"workspace/codeLens/refresh", nullptr);
}

void CommonMessageWriter::SendInlayHintRefresh() {
    SendRequest<EnvelopeOptions, AnyValue>(u"workspace/inlayHint/refresh", nullptr);
}

} // namespace quorvale::languageserver::jsonrpc

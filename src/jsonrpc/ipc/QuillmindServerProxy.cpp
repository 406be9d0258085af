/*
 * Each operation becomes a PipeCall of a name and its arguments, goes through the host with its
 * own time limit, and returns as serialized text that the serializer turns into an optional
 * string. Call does this shared work, so Predict and ComposeSummary differ only in name, arguments
 * and limit.
 */
#include "jsonrpc/ipc/QuillmindServerProxy.h"

#include "jsonrpc/ipc/IPipeSerializer.h"
#include "jsonrpc/ipc/PipeInvokerHostExtensions.h"
#include "text/Exceptions.h"

namespace quorvale::languageserver::ipc {

QuillmindServerProxy::QuillmindServerProxy(const IPipeInvokerHost& host,
                                           std::shared_ptr<const IPipeSerializer> serializer,
                                           std::chrono::milliseconds predictTimeout,
                                           std::chrono::milliseconds composeSummaryTimeout)
    : host_(host), serializer_(std::move(serializer)), predictTimeout_(predictTimeout),
      composeSummaryTimeout_(composeSummaryTimeout) {
    // Checked once here, so Call can use the serializer without a check.
    if (!serializer_)
        throw ArgumentNullException("serializer");
}

// Nothing is caught here: a failed invocation skips the decoding and reaches the caller as an
// exception.
std::optional<std::u16string> QuillmindServerProxy::Call(PipeCall call, std::chrono::milliseconds timeout) {
    std::string result = PipeInvokerHostExtensions::InvokeAsync(host_, call, {}, timeout);
    return serializer_->DeserializeText(result);
}

std::optional<std::u16string> QuillmindServerProxy::Predict(const std::u16string& uri, int32_t position) {
    return Call({"Predict", {uri, position}}, predictTimeout_);
}

std::optional<std::u16string> QuillmindServerProxy::ComposeSummary(const std::u16string& uri,
                                                                   const std::u16string& code) {
    return Call({"ComposeSummary", {uri, code}}, composeSummaryTimeout_);
}

} // namespace quorvale::languageserver::ipc

// Calls the engine's operations through a pipe client. Each call is bounded:
// pre-selection must not hold up a completion list, so Predict waits only a
// few hundred milliseconds; a call that gets no answer in time fails like
// any other, and the callers treat every failure as no answer.
#pragma once

#include "jsonrpc/ipc/IPipeInvoker.h"
#include "jsonrpc/ipc/IQuillmindServer.h"

#include <chrono>
#include <memory>

namespace quorvale::languageserver::ipc {

class IPipeInvokerHost;
class IPipeSerializer;

class QuillmindServerProxy final : public IQuillmindServer {
public:
    static constexpr std::chrono::milliseconds kPredictTimeout{300};
    static constexpr std::chrono::milliseconds kComposeSummaryTimeout{5000};

    /// `host` must outlive the proxy.
    QuillmindServerProxy(const IPipeInvokerHost& host, std::shared_ptr<const IPipeSerializer> serializer,
                         std::chrono::milliseconds predictTimeout = kPredictTimeout,
                         std::chrono::milliseconds composeSummaryTimeout = kComposeSummaryTimeout);

    /// Both fail with the pipe's failures (IOException and its kinds).
    std::optional<std::u16string> Predict(const std::u16string& uri, int32_t position) override;
    std::optional<std::u16string> ComposeSummary(const std::u16string& uri, const std::u16string& code) override;

private:
    std::optional<std::u16string> Call(PipeCall call, std::chrono::milliseconds timeout);

    const IPipeInvokerHost& host_;
    std::shared_ptr<const IPipeSerializer> serializer_;
    std::chrono::milliseconds predictTimeout_;
    std::chrono::milliseconds composeSummaryTimeout_;
};

} // namespace quorvale::languageserver::ipc

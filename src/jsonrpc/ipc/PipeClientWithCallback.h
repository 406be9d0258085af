// The client end of a method-call channel over a named pipe: connects once,
// calls the other end's operations and answers its requests against the
// local callback object, until the pipe closes, faults or is disposed.
#pragma once

#include "jsonrpc/ipc/IPipeCallback.h"
#include "jsonrpc/ipc/IPipeInvokerHost.h"
#include "jsonrpc/ipc/NamedPipeClientStream.h"
#include "jsonrpc/ipc/PipeMessageProcessor.h"
#include "jsonrpc/ipc/RequestHandler.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

namespace quorvale::languageserver::ipc {

class IPipeSerializer;
class MethodInvoker;
class PipeStreamWrapper;

class PipeClientWithCallback final : public IPipeInvokerHost {
public:
    /// `serverName` is "." (this machine). A refused pipe name fails here
    /// with ArgumentException. `peerCheck` replaces the same-user check.
    PipeClientWithCallback(std::shared_ptr<const IPipeSerializer> serializer, std::string pipeName,
                           std::string serverName, PipeInterfaceInfo callbackInterface,
                           RequestHandler::HandlerFactory handlerFactory,
                           NamedPipeClientStream::PeerCheck peerCheck = {});
    PipeClientWithCallback(const PipeClientWithCallback&) = delete;
    PipeClientWithCallback& operator=(const PipeClientWithCallback&) = delete;
    ~PipeClientWithCallback() override;

    /// Connects, waiting until the other end accepts (or `stop` is requested,
    /// or the client is disposed: OperationCanceledException), then starts
    /// processing messages. A second call fails with InvalidOperationException.
    void ConnectAsync(std::stop_token stop = {});

    IPipeInvoker* Invoker() const noexcept override { return invoker_.load(std::memory_order_acquire); }
    PipeState State() const noexcept { return processor_.State(); }
    /// The failure that faulted the pipe, or null.
    std::exception_ptr PipeFault() const { return processor_.PipeFault(); }

    /// Ends the connection; waiting calls fail at once. A second call does nothing.
    void Dispose();

private:
    std::shared_ptr<const IPipeSerializer> serializer_;
    std::string pipeName_;
    PipeInterfaceInfo callbackInterface_;
    RequestHandler::HandlerFactory handlerFactory_;
    std::shared_ptr<NamedPipeClientStream> stream_;
    std::shared_ptr<PipeStreamWrapper> wrapper_;
    PipeMessageProcessor processor_;
    std::unique_ptr<MethodInvoker> methodInvoker_;
    std::unique_ptr<RequestHandler> requestHandler_;
    std::atomic<IPipeInvoker*> invoker_{nullptr};
    std::stop_source connectStop_;
    std::mutex connectLock_;
    bool connectStarted_ = false;
    std::atomic<bool> disposed_{false};
};

} // namespace quorvale::languageserver::ipc

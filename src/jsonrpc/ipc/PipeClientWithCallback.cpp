/*
 * Wires the stream, the calling side, the answering side and the receive loop into one client.
 * Connecting waits without the lock, then builds and starts everything under it; disposal takes
 * the same lock, so it finds either nothing started or all of it. The invoker pointer is published
 * last and isn't cleared afterwards.
 */
#include "jsonrpc/ipc/PipeClientWithCallback.h"

#include "jsonrpc/ipc/IPipeSerializer.h"
#include "jsonrpc/ipc/MethodInvoker.h"
#include "jsonrpc/ipc/PipeStreamWrapper.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

namespace quorvale::languageserver::ipc {

PipeClientWithCallback::PipeClientWithCallback(std::shared_ptr<const IPipeSerializer> serializer, std::string pipeName,
                                               std::string serverName, PipeInterfaceInfo callbackInterface,
                                               RequestHandler::HandlerFactory handlerFactory,
                                               NamedPipeClientStream::PeerCheck peerCheck)
    : serializer_(std::move(serializer)), pipeName_(std::move(pipeName)),
      callbackInterface_(std::move(callbackInterface)), handlerFactory_(std::move(handlerFactory)) {
    if (!serializer_)
        throw ArgumentNullException("serializer");
    stream_ = std::make_shared<NamedPipeClientStream>(std::move(serverName), pipeName_, std::move(peerCheck));
}

PipeClientWithCallback::~PipeClientWithCallback() {
    Dispose();
}

void PipeClientWithCallback::ConnectAsync(std::stop_token stop) {
    {
        std::lock_guard lock(connectLock_);
        if (connectStarted_ || processor_.State() != PipeState::NotOpened)
            throw InvalidOperationException("Can only call ConnectAsync once");
        // Stays set when connecting fails, so a failed client can't be retried and a new one is
        // needed.
        connectStarted_ = true;
    }
    // Joins the caller's stop with the client's own, so that either the caller or Dispose can end
    // the wait below.
    std::stop_callback link(stop, [this] { connectStop_.request_stop(); });
    stream_->Connect(connectStop_.get_token());

    std::lock_guard lock(connectLock_);
    // Dispose may have run between the connection and this lock; starting the loop now would leave
    // it with nobody to stop it.
    if (disposed_.load())
        throw jsonrpc::OperationCanceledException();
    wrapper_ = std::make_shared<PipeStreamWrapper>(stream_);
    methodInvoker_ = std::make_unique<MethodInvoker>(wrapper_, processor_, serializer_);
    requestHandler_ = std::make_unique<RequestHandler>(callbackInterface_, handlerFactory_, wrapper_, serializer_);
    // Both handlers must be set before the loop starts, as a message may arrive at once.
    wrapper_->SetResponseHandler(methodInvoker_.get());
    wrapper_->SetRequestHandler(requestHandler_.get());
    PipeStreamWrapper* wrapper = wrapper_.get();
    MethodInvoker* invoker = methodInvoker_.get();
    processor_.StartProcessing([wrapper] { wrapper->ProcessMessage(); },
                               [invoker](PipeState state) { invoker->OnPipeEnded(state); });
    invoker_.store(methodInvoker_.get(), std::memory_order_release);
}

void PipeClientWithCallback::Dispose() {
    if (disposed_.exchange(true))
        return;
    // Requested before taking the lock, to end a connection attempt that is still waiting.
    connectStop_.request_stop();
    std::lock_guard lock(connectLock_);
    processor_.Dispose([this] { stream_->Shutdown(); });
    // The processor calls its wake-up only if the loop was started, so this covers the other case;
    // a repeated shutdown is harmless.
    stream_->Shutdown();
}

} // namespace quorvale::languageserver::ipc

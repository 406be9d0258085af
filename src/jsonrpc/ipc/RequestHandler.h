// Answers the other end's requests against the local callback object. Each
// request is answered on the thread pool, so the receive loop never waits.
#pragma once

#include "jsonrpc/ipc/IPipeCallback.h"
#include "jsonrpc/ipc/IRequestHandler.h"
#include "jsonrpc/ipc/TypedPipeResponse.h"

#include <functional>
#include <memory>

namespace quorvale::languageserver::ipc {

class PipeStreamWrapper;

class RequestHandler final : public IRequestHandler {
public:
    using HandlerFactory = std::function<IPipeCallback*()>;

    RequestHandler(PipeInterfaceInfo callbackInterface, HandlerFactory handlerFactory,
                   std::shared_ptr<PipeStreamWrapper> stream, std::shared_ptr<const IPipeSerializer> serializer);

    void HandleRequest(SerializedPipeRequest request) override;

    /// The answer to one request. A failure of the operation is answered with
    /// its message only: the other end learns nothing of the server's insides.
    TypedPipeResponse GetTypedResponseForRequest(const SerializedPipeRequest& request) const;

private:
    struct Shared;
    std::shared_ptr<const Shared> shared_;
};

} // namespace quorvale::languageserver::ipc

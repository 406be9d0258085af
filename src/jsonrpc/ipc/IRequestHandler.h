// The role that answers requests of the other end.
#pragma once

#include "jsonrpc/ipc/SerializedPipeRequest.h"

namespace quorvale::languageserver::ipc {

class IRequestHandler {
public:
    virtual ~IRequestHandler() = default;
    /// Starts answering; must not wait for the answer to be sent.
    virtual void HandleRequest(SerializedPipeRequest request) = 0;
};

} // namespace quorvale::languageserver::ipc

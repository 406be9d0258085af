// The role that receives responses to this end's calls.
#pragma once

#include "jsonrpc/ipc/SerializedPipeResponse.h"

namespace quorvale::languageserver::ipc {

class IResponseHandler {
public:
    virtual ~IResponseHandler() = default;
    /// A failure faults the pipe.
    virtual void HandleResponse(SerializedPipeResponse response) = 0;
};

} // namespace quorvale::languageserver::ipc

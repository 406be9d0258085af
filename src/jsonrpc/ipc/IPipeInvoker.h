// Calls operations of the other end's interface.
#pragma once

#include "jsonrpc/ipc/PipeValue.h"

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvale::languageserver::ipc {

/// One call of a remote operation: its name (UTF-8) and argument values.
struct PipeCall {
    std::string MethodName;
    std::vector<PipeValue> Arguments;
};

class IPipeInvoker {
public:
    virtual ~IPipeInvoker() = default;

    /// Calls and waits at most `timeout` for the result, which is returned as
    /// UTF-8 JSON. Fails with PipeInvokeFailedException (the other end's
    /// failure, or no answer in time), IOException (the pipe is not usable or
    /// ended during the wait) or OperationCanceledException ("Request has
    /// been canceled." when `stop` is requested).
    virtual std::string InvokeAsync(const PipeCall& call, std::stop_token stop, std::chrono::milliseconds timeout) = 0;
};

} // namespace quorvale::languageserver::ipc

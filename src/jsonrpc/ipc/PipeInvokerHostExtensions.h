// Calling through a host that may not be connected yet.
#pragma once

#include "jsonrpc/ipc/IPipeInvoker.h"

namespace quorvale::languageserver::ipc {

class IPipeInvokerHost;

struct PipeInvokerHostExtensions {
    /// PipeInvokeFailedException "Can only invoke methods after connecting
    /// the pipe." without an invoker; otherwise the invoker's call.
    static std::string InvokeAsync(const IPipeInvokerHost& host, const PipeCall& call, std::stop_token stop,
                                   std::chrono::milliseconds timeout);
};

} // namespace quorvale::languageserver::ipc

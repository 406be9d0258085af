/*
 * Forwards a call to the host's invoker, read once so that the pointer tested is the one used, and
 * turns a missing invoker into an exception instead of a null dereference.
 */
#include "jsonrpc/ipc/PipeInvokerHostExtensions.h"

#include "jsonrpc/ipc/IPipeInvokerHost.h"
#include "jsonrpc/ipc/PipeInvokeFailedException.h"

namespace quorvale::languageserver::ipc {

std::string PipeInvokerHostExtensions::InvokeAsync(const IPipeInvokerHost& host, const PipeCall& call,
                                                   std::stop_token stop, std::chrono::milliseconds timeout) {
    IPipeInvoker* invoker = host.Invoker();
    if (!invoker)
        throw PipeInvokeFailedException("Can only invoke methods after connecting the pipe.");
    return invoker->InvokeAsync(call, std::move(stop), timeout);
}

} // namespace quorvale::languageserver::ipc

// What the request wrappers and other code need of the server.
#pragma once

#include "jsonrpc/CommonMessageWriter.h"
#include "jsonrpc/RpcRequest.h"
#include "jsonrpc/TraceOptions.h"

#include <stop_token>

namespace quorvale::languageserver::jsonrpc {

class ILanguageServer {
public:
    virtual CommonMessageWriter& MessageWriter() = 0;
    virtual TraceOptions TraceLevel() const = 0;
    /// Releases the cancellation source of the request that `token` belongs
    /// to; another request that reused the id keeps its own.
    virtual void OnRequestFinished(const RpcRequest& request, const std::stop_token& token) = 0;

protected:
    ~ILanguageServer() = default;
};

} // namespace quorvale::languageserver::jsonrpc

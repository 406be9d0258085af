// The JSON-RPC error codes the channel and the dispatcher answer with.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::jsonrpc {

struct RpcErrorCodes {
    /// A body that is not valid JSON.
    static constexpr int32_t ParseError = -32700;
    /// Valid JSON that is not a request object.
    static constexpr int32_t InvalidRequest = -32600;
    static constexpr int32_t MethodNotFound = -32601;
    static constexpr int32_t InvalidParams = -32602;
    static constexpr int32_t RequestFailed = -32800;
    /// The answer to a request cancelled before it finished; the protocol
    /// gives it the same number as a failure.
    static constexpr int32_t RequestCancelled = -32800;
    static constexpr char16_t RequestCancelledMessage[] = u"Request has been canceled.";
};

} // namespace quorvale::languageserver::jsonrpc

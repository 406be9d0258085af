/*
 * Reads a message id as an integer; failure also stores 0, so only the return value tells it from
 * id 0.
 */
#include "jsonrpc/RpcRequest.h"

#include "support/JsonIntegerText.h"

namespace quorvale::languageserver::jsonrpc {

bool RpcRequest::TryGetIdAsLong(int64_t& id) const noexcept {
    if (TryGetIntegralNumber(Id, id))
        return true;
    id = 0;
    return false;
}

} // namespace quorvale::languageserver::jsonrpc

/*
 * Serializes the result only on success; a failure copies its error text as it is, without calling
 * the serializer.
 */
#include "jsonrpc/ipc/TypedPipeResponse.h"

#include "jsonrpc/ipc/IPipeSerializer.h"

namespace quorvale::languageserver::ipc {

SerializedPipeResponse TypedPipeResponse::Serialize(const IPipeSerializer& serializer) const {
    if (!Succeeded)
        return SerializedPipeResponse::Failure(CallId, Error);
    return SerializedPipeResponse::Success(CallId, serializer.Serialize(Data));
}

} // namespace quorvale::languageserver::ipc

/*
 * Turns each argument into JSON in its original order, which is how arguments are matched, and
 * copies the call id, method name and type arguments unchanged.
 */
#include "jsonrpc/ipc/TypedPipeRequest.h"

#include "jsonrpc/ipc/IPipeSerializer.h"

namespace quorvale::languageserver::ipc {

SerializedPipeRequest TypedPipeRequest::Serialize(const IPipeSerializer& serializer) const {
    SerializedPipeRequest request{CallId, MethodName, {}, GenericArguments};
    request.Parameters.reserve(Parameters.size());
    for (const PipeValue& parameter : Parameters)
        request.Parameters.push_back(serializer.Serialize(parameter));
    return request;
}

} // namespace quorvale::languageserver::ipc

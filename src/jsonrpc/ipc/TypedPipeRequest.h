// A call of a remote operation before its arguments are JSON.
#pragma once

#include "jsonrpc/ipc/PipeValue.h"
#include "jsonrpc/ipc/SerializedPipeRequest.h"

#include <string>
#include <vector>

namespace quorvale::languageserver::ipc {

class IPipeSerializer;

struct TypedPipeRequest {
    int32_t CallId = 0;
    /// UTF-8.
    std::string MethodName;
    std::vector<PipeValue> Parameters;
    std::vector<std::string> GenericArguments;

    SerializedPipeRequest Serialize(const IPipeSerializer& serializer) const;
};

} // namespace quorvale::languageserver::ipc

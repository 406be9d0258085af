// The answer to a request of the other end before its result is JSON.
#pragma once

#include "jsonrpc/ipc/PipeValue.h"
#include "jsonrpc/ipc/SerializedPipeResponse.h"

#include <string>

namespace quorvale::languageserver::ipc {

class IPipeSerializer;

struct TypedPipeResponse {
    int32_t CallId = 0;
    bool Succeeded = false;
    PipeValue Data;
    /// UTF-8.
    std::string Error;

    static TypedPipeResponse Success(int32_t callId, PipeValue data) { return {callId, true, std::move(data), {}}; }
    static TypedPipeResponse Failure(int32_t callId, std::string error) {
        return {callId, false, {}, std::move(error)};
    }

    /// A failure stays a failure with its text.
    SerializedPipeResponse Serialize(const IPipeSerializer& serializer) const;
};

} // namespace quorvale::languageserver::ipc

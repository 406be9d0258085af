// A response as it travels: the result as UTF-8 JSON, or the error text.
#pragma once

#include <cstdint>
#include <string>

namespace quorvale::languageserver::ipc {

struct SerializedPipeResponse {
    int32_t CallId = 0;
    bool Succeeded = false;
    /// UTF-8 JSON of the result, when succeeded.
    std::string Data;
    /// UTF-8 error text, when failed.
    std::string Error;

    static SerializedPipeResponse Success(int32_t callId, std::string data) {
        return {callId, true, std::move(data), {}};
    }
    static SerializedPipeResponse Failure(int32_t callId, std::string error) {
        return {callId, false, {}, std::move(error)};
    }
};

} // namespace quorvale::languageserver::ipc

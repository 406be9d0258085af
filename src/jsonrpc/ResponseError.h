// The error object of an error response.
#pragma once

#include "support/AnyValue.h"
#include "support/JsonMember.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::languageserver::jsonrpc {

// Ties an error's code, text and extra data to their JSON names. RpcResponse writes this object in
// place of "result" when its Error pointer is set.
struct ResponseError {
    int32_t Code = 0;
    std::optional<std::u16string> Message;
    AnyValue Data;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("code", &ResponseError::Code), Member("message", &ResponseError::Message),
                          Member("data", &ResponseError::Data)};
    }
};

} // namespace quorvale::languageserver::jsonrpc

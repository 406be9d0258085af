// A framed body that is no JSON-RPC message: not valid JSON, or valid JSON
// that is not a request object. The frame itself was read whole, so the
// reader answers it with `Code` and reads on.
#pragma once

#include "support/JsonException.h"

#include <cstdint>
#include <string>

namespace quorvale::languageserver::jsonrpc {

class InvalidMessageException : public JsonException {
public:
    InvalidMessageException(int32_t code, const std::string& message) : JsonException(message), code_(code) {}

    /// RpcErrorCodes::ParseError or RpcErrorCodes::InvalidRequest.
    int32_t Code() const noexcept { return code_; }

private:
    int32_t code_;
};

} // namespace quorvale::languageserver::jsonrpc

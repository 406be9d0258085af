// Thrown by a request handler to answer with exactly this JSON-RPC error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvale::languageserver::helpers {

class ErrorResponseException : public std::runtime_error {
public:
    explicit ErrorResponseException(const std::string& message) : std::runtime_error(message) {}

    /// -32800 (request failed) unless the thrower sets another code.
    int32_t ErrorCode = -32800;
};

} // namespace quorvale::languageserver::helpers

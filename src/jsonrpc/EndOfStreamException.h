// The input ended inside a message body.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvale::languageserver::jsonrpc {

class EndOfStreamException : public std::runtime_error {
public:
    explicit EndOfStreamException(const std::string& message = "Unable to read beyond the end of the stream.")
        : std::runtime_error(message) {}
};

} // namespace quorvale::languageserver::jsonrpc

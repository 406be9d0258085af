// A frame that cannot be read: a bad or missing length, an overlong header line.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvale::languageserver::jsonrpc {

class InvalidDataException : public std::runtime_error {
public:
    explicit InvalidDataException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace quorvale::languageserver::jsonrpc

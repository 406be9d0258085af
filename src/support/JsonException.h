// The serializer's error: a payload that cannot be written (an undefined raw
// value, a value of a type its catalogue does not know). Reading reports
// through the reader instead and never throws.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvale::languageserver::jsonrpc {

class JsonException : public std::runtime_error {
public:
    explicit JsonException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace quorvale::languageserver::jsonrpc

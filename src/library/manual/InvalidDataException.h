// Compressed data that the decompressor cannot read.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvale::php::manual {

class InvalidDataException : public std::runtime_error {
public:
    explicit InvalidDataException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace quorvale::php::manual

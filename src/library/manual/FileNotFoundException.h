// A named resource or file that does not exist.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvale::php::manual {

class FileNotFoundException : public std::runtime_error {
public:
    explicit FileNotFoundException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace quorvale::php::manual

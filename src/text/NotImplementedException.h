// An operation the server could support for this input but does not yet.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvale {

class NotImplementedException : public std::logic_error {
public:
    explicit NotImplementedException(const std::string& message = "The method or operation is not implemented.")
        : std::logic_error(message) {}
};

} // namespace quorvale

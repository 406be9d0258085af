// A book that is not valid JSON or does not fit the book model.
#pragma once

#include "text/Exceptions.h"

#include <string>

namespace quorvale::php::manual::model {

class JsonException : public FormatException {
public:
    explicit JsonException(const std::string& message) : FormatException(message) {}
};

} // namespace quorvale::php::manual::model

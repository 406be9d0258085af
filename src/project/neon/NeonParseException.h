// A NEON text that cannot be read; `Line` is 0-based.
#pragma once

#include "text/Exceptions.h"

#include <cstdint>

namespace quorvale::neon::parser {

class NeonParseException : public FormatException {
public:
    NeonParseException(const std::string& message, int32_t line) : FormatException(message), line_(line) {}
    int32_t Line() const noexcept { return line_; }

private:
    int32_t line_;
};

} // namespace quorvale::neon::parser

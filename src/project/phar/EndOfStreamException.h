// Input ended before a value it announced.
#pragma once

#include <stdexcept>

namespace quorvale::phar {

class EndOfStreamException : public std::runtime_error {
public:
    EndOfStreamException() : std::runtime_error("Unable to read beyond the end of the stream.") {}
};

} // namespace quorvale::phar

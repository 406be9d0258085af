// A byte sink for the message writer.
#pragma once

#include <cstddef>

namespace quorvale::languageserver::jsonrpc {

class IOutputStream {
public:
    virtual ~IOutputStream() = default;
    virtual void Write(const char* bytes, std::size_t count) = 0;
    /// Delivers everything written so far; failures are exceptions.
    virtual void Flush() = 0;
};

} // namespace quorvale::languageserver::jsonrpc

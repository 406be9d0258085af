// A byte source for the message reader.
#pragma once

#include <cstddef>
#include <stop_token>

namespace quorvale::languageserver::jsonrpc {

class IInputStream {
public:
    virtual ~IInputStream() = default;
    /// Reads up to `count` bytes, blocking until at least one is available;
    /// 0 at the end of the input. A stop request may end the wait with
    /// OperationCanceledException.
    virtual std::size_t Read(char* buffer, std::size_t count, std::stop_token stop) = 0;
};

} // namespace quorvale::languageserver::jsonrpc

// A standard stream of the process as the channel's input or output. Output
// is gathered until Flush, so that one framed message leaves in one write.
// Reads wait with poll so that a stop request is noticed.
#pragma once

#include "jsonrpc/IInputStream.h"
#include "jsonrpc/IOutputStream.h"

#include <string>

namespace quorvale::languageserver::jsonrpc {

class FileDescriptorStream final : public IInputStream, public IOutputStream {
public:
    /// Does not take ownership of the descriptor.
    explicit FileDescriptorStream(int fd) noexcept : fd_(fd) {}

    std::size_t Read(char* buffer, std::size_t count, std::stop_token stop) override;
    void Write(const char* bytes, std::size_t count) override;
    void Flush() override;

private:
    int fd_;
    std::string pending_;
};

} // namespace quorvale::languageserver::jsonrpc

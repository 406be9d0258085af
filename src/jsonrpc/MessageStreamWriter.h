// Frames each message as "Content-Length: N\r\n\r\n" and the body, on a byte
// stream (standard output).
#pragma once

#include "jsonrpc/CommonMessageWriter.h"
#include "jsonrpc/IOutputStream.h"

#include <span>
#include <string_view>

namespace quorvale::languageserver::jsonrpc {

class MessageStreamWriter : public CommonMessageWriter {
public:
    /// A missing stream fails with ArgumentNullException("outputStream").
    explicit MessageStreamWriter(IOutputStream* outputStream);

    /// The decimal digits of `value` at the end of `destination`.
    static std::string_view IntToSpan(uint64_t value, std::span<char, 16> destination) noexcept;

protected:
    void Write(const char* bytes, std::size_t count) override;

private:
    void WriteHeader(std::size_t count);

    IOutputStream& output_;
};

} // namespace quorvale::languageserver::jsonrpc

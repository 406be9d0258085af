// Cuts a byte stream (standard input) into framed messages by their
// "Content-Length" header, decodes each into an RpcRequest and queues it.
// The read loop runs on its own thread from construction until the input
// ends or a frame cannot be read; a failure is reported once and closes the
// reader. A whole frame whose body is no request (invalid JSON, or JSON that
// is not a request object) is answered with an error response and reported,
// and reading goes on.
#pragma once

#include "jsonrpc/CommonMessageReader.h"
#include "jsonrpc/IInputStream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace quorvale::languageserver::jsonrpc {

class MessageStreamReader : public CommonMessageReader {
public:
    /// Largest body accepted; a larger announced length is a bad length and
    /// is never allocated.
    static constexpr int64_t kMaxContentLength = int64_t{256} << 20;
    /// Longest header line accepted.
    static constexpr std::size_t kMaxHeaderLine = 8 * 1024;
    static constexpr std::size_t kShrinkLimit = 1024 * 1024;

    /// A missing stream fails with ArgumentNullException("inputStream") and
    /// starts no read loop.
    MessageStreamReader(IInputStream* inputStream, CommonMessageWriter& writer, bool startReadLoop = true);
    /// Stops the read loop and waits for it (the stream must end or notice
    /// the stop request).
    ~MessageStreamReader() override;

    /// One framed message; empty for a body that is the JSON null. A body
    /// that is no request fails with InvalidMessageException.
    std::optional<RpcRequest> ReadRequest();
    /// The last "Content-Length" of the header, or -1.
    int64_t ReadHeader();
    /// One header line without its carriage returns and line feed; each byte
    /// stands for the character of the same code.
    std::string_view ReadAsciiLine();
    /// Exactly `count` body bytes, valid until the next read.
    std::string_view ReadBytes(int64_t count);

    std::size_t BodyBufferSize() const noexcept { return bodySize_; }

private:
    void ReadLoop(std::stop_token stop);
    /// The next input byte, or -1 at the end of the input.
    int ReadByte();
    bool Fill();

    IInputStream& input_;
    std::stop_token stop_;
    std::unique_ptr<char[]> inputBuffer_;
    std::size_t inputStart_ = 0;
    std::size_t inputEnd_ = 0;
    std::string line_;
    std::unique_ptr<char[]> body_;
    std::size_t bodySize_ = 0;
    int32_t smallMessageCount_ = 0;
    std::jthread loop_;
};

} // namespace quorvale::languageserver::jsonrpc

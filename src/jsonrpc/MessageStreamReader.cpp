/*
 * Reads JSON-RPC messages framed by a Content-Length header and queues them for the consumers of
 * the base class. The loop thread calls ReadRequest, which takes header lines byte by byte from
 * inputBuffer_ and the body from the rest of that buffer and then straight from the stream. A body
 * that is no request is answered and passed over, while a broken frame, the end of the input or a
 * stop request closes the reader. The buffers have no lock, so only one thread may read at a time.
 */
#include "jsonrpc/MessageStreamReader.h"

#include "jsonrpc/EndOfStreamException.h"
#include "jsonrpc/InvalidDataException.h"
#include "jsonrpc/InvalidMessageException.h"
#include "jsonrpc/RpcErrorCodes.h"
#include "support/JsonSerializer.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace quorvale::languageserver::jsonrpc {
namespace {

constexpr std::size_t kInputBufferSize = 64 * 1024;

// Called from the initialiser list, so that a null stream is refused before the input_ reference
// is bound.
IInputStream& Require(IInputStream* stream) {
    if (!stream)
        throw ArgumentNullException("inputStream");
    return *stream;
}

// Unicode white space among the codes 0 to 255.
bool IsSpace(unsigned char c) noexcept {
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0;
}

std::string_view Trim(std::string_view text) noexcept {
    while (!text.empty() && IsSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// A 64-bit decimal with an optional sign; lengths beyond 32 bits are then
// refused by the length cap instead of overflowing.
int64_t ParseLength(std::string_view value) {
    std::string_view text = Trim(value);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // After trimming and one sign only digits may remain: " 42" passes, while "", "-" and "4 2"
    // are refused.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw FormatException("The input string '" + std::string(value) + "' was not in a correct format.");
    uint64_t magnitude = 0;
    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    for (char c : text) {
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so magnitude cannot wrap. For 9223372036854775808 the last
        // step has magnitude 922337203685477580 and digit 8: the positive bound is
        // 922337203685477579 and it throws, while with a minus sign the bound is one higher and it
        // passes.
        if (magnitude > (limit + (negative ? 1 : 0) - digit) / 10)
            throw std::overflow_error("Value was either too large or too small for an Int64.");
        magnitude = magnitude * 10 + digit;
    }
    // The magnitude of the smallest int64_t does not fit the type, so it cannot be cast and
    // negated like the others.
    if (negative)
        return magnitude == limit + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

// A body that did not decode into a request: invalid JSON anywhere in its
// first value is a parse error, valid JSON that is no request object (an
// array, a string, a number, members of the wrong kind) an invalid request.
InvalidMessageException NotARequest(std::string_view body, const JsonReader& failed) {
    // Starts again from the first byte, because the failed reader stopped where decoding did. The
    // body [1,2] is skipped whole and gives InvalidRequest; [1,2 gives ParseError.
    JsonReader whole(body, GeneratedSerializerOptions::Reader);
    if (!whole.Read() || !whole.Skip() || whole.HasError())
        return InvalidMessageException(RpcErrorCodes::ParseError, whole.HasError()
                                                                      ? whole.ErrorMessage()
                                                                      : std::string("The JSON value is not complete."));
    return InvalidMessageException(RpcErrorCodes::InvalidRequest,
                                   failed.HasError() ? failed.ErrorMessage()
                                                     : std::string("The message is not a JSON object."));
}

const RawJson& NullId() {
    // Parsed once, at first use. The null id says that the id of the failed message is not known.
    static const RawJson id = *RawJson::Parse("null");
    return id;
}

} // namespace

MessageStreamReader::MessageStreamReader(IInputStream* inputStream, CommonMessageWriter& writer, bool startReadLoop)
    : CommonMessageReader(writer), input_(Require(inputStream)),
      inputBuffer_(std::make_unique_for_overwrite<char[]>(kInputBufferSize)) {
    // Started in the constructor body, when the stream and buffer that the thread uses at once are
    // in place.
    if (startReadLoop)
        loop_ = std::jthread([this](std::stop_token stop) { ReadLoop(std::move(stop)); });
}

MessageStreamReader::~MessageStreamReader() {
    // The loop uses the buffers and the base's queue, so it must end before they are destroyed. A
    // stream that ignores the stop token holds up the join until its Read returns.
    if (loop_.joinable()) {
        loop_.request_stop();
        loop_.join();
    }
}

void MessageStreamReader::ReadLoop(std::stop_token stop) {
    // Kept in a member so that Fill and ReadBytes can hand it to the stream.
    stop_ = stop;
    while (!IsDisposed()) {
        try {
            Enqueue(ReadRequest());
        } catch (const InvalidMessageException& failure) {
            // The frame was read whole, so the channel is intact: the body
            // is answered as JSON-RPC answers it and reading goes on.
            try {
                writer_.WriteErrorResponse(NullId(), failure.Code(),
                                           failure.Code() == RpcErrorCodes::ParseError ? u"Parse error"
                                                                                       : u"Invalid Request");
                Log(failure);
            } catch (...) {
                // Best effort, as for any report of the loop.
            }
        } catch (const OperationCanceledException&) {
            // A stop request and an input that ends in the header both arrive here; the reader
            // closes without a report.
            Dispose();
        } catch (const EndOfStreamException&) {
            Dispose();
        } catch (const std::exception& failure) {
            // After a failure such as a bad length, the start of the next frame is unknown, so the
            // loop reports it and closes instead of reading on.
            try {
                Log(failure);
            } catch (...) {
                // The report is best effort: the output may be gone too.
            }
            Dispose();
        }
    }
}

// Overwrites the buffer from its start, so it may be called only when all of its bytes are used
// up, as ReadByte ensures.
bool MessageStreamReader::Fill() {
    inputStart_ = 0;
    inputEnd_ = input_.Read(inputBuffer_.get(), kInputBufferSize, stop_);
    return inputEnd_ != 0;
}

int MessageStreamReader::ReadByte() {
    if (inputStart_ == inputEnd_ && !Fill())
        return -1;
    // The cast keeps byte 0xFF at 255, distinct from the -1 for the end.
    return static_cast<unsigned char>(inputBuffer_[inputStart_++]);
}

// The returned view points into line_ and holds only until the next call. Carriage returns are
// dropped wherever they stand, so a bare line feed ends a line too.
std::string_view MessageStreamReader::ReadAsciiLine() {
    line_.clear();
    while (true) {
        int c = ReadByte();
        if (c < 0)
            throw OperationCanceledException("EOF");
        if (c == '\r')
            continue;
        if (c == '\n')
            return line_;
        // Without this cap, input that has no line feed would grow line_ without limit.
        if (line_.size() >= kMaxHeaderLine)
            throw InvalidDataException("A header line is longer than " + std::to_string(kMaxHeaderLine) + " bytes.");
        line_.push_back(static_cast<char>(c));
    }
}

// Returns -1 when no length was given, which ReadRequest refuses. For "Content-Length: 42" the
// colon is at 14 and ParseLength gets " 42"; if the header is repeated, the last one counts.
int64_t MessageStreamReader::ReadHeader() {
    int64_t length = -1;
    while (true) {
        std::string_view line = ReadAsciiLine();
        if (line.empty())
            return length;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon == line.size() - 1)
            continue;
        std::string_view name = Trim(line.substr(0, colon));
        if (name.size() == 14 && EqualsAsciiIgnoreCase(name, "Content-Length"))
            length = ParseLength(line.substr(colon + 1));
    }
}

// The view points into body_ and is valid until the next call. The caller must have checked count
// against the length cap, since the buffer is sized from it.
std::string_view MessageStreamReader::ReadBytes(int64_t count) {
    if (count < 1)
        return {};
    std::size_t n = static_cast<std::size_t>(count);
    if (bodySize_ < n) {
        // Room for larger bodies to come, but never beyond the length cap.
        bodySize_ = std::max(n, std::min(4 * n + 8, static_cast<std::size_t>(kMaxContentLength)));
        body_ = std::make_unique_for_overwrite<char[]>(bodySize_);
    } else if (bodySize_ > kShrinkLimit) {
        // From a count of 0, the test sees the value before the increment, so the 102nd small body
        // shrinks the buffer. A body above the limit restarts the count.
        if (n > kShrinkLimit) {
            smallMessageCount_ = 0;
        } else if (smallMessageCount_++ > 100) {
            // A burst of small messages after a huge one: give the memory back.
            smallMessageCount_ = 0;
            bodySize_ = kShrinkLimit;
            body_ = std::make_unique_for_overwrite<char[]>(bodySize_);
        }
    }
    // Fill may have read past the header. With 120 bytes left over and a body of 500, those 120
    // are copied and 380 come from the stream; leftovers beyond the body stay for the next header.
    std::size_t have = std::min(n, inputEnd_ - inputStart_);
    std::memcpy(body_.get(), inputBuffer_.get() + inputStart_, have);
    inputStart_ += have;
    while (have < n) {
        // Asks for no more than the body lacks, so no byte of the next frame is taken.
        std::size_t got = input_.Read(body_.get() + have, n - have, stop_);
        if (got == 0)
            throw EndOfStreamException();
        have += got;
    }
    return std::string_view(body_.get(), n);
}

std::optional<RpcRequest> MessageStreamReader::ReadRequest() {
    int64_t length = ReadHeader();
    // Checked before ReadBytes, so a huge length allocates nothing; a missing one arrives as -1.
    if (length < 1 || length > kMaxContentLength)
        throw InvalidDataException("Unexpected Content-Length: " + std::to_string(length));
    std::string_view body = ReadBytes(length);
    JsonReader reader(body, GeneratedSerializerOptions::Reader);
    if (!reader.Read())
        throw InvalidMessageException(RpcErrorCodes::ParseError,
                                      reader.HasError() ? reader.ErrorMessage()
                                                        : std::string("The input does not contain any JSON tokens."));
    // A JSON null is not an error: it is queued as an empty entry.
    if (reader.TokenType() == JsonTokenType::Null)
        return std::nullopt;
    RpcRequest request;
    if (reader.TokenType() != JsonTokenType::StartObject ||
        !JsonSerializer<GeneratedSerializerOptions>::Read(reader, request))
        throw NotARequest(body, reader);
    return request;
}

} // namespace quorvale::languageserver::jsonrpc

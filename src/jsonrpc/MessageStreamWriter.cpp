/*
 * Sends a message as a length header, the body and a flush, in that order. Write drives it:
 * WriteHeader formats the byte count with IntToSpan, and everything goes to the one stream bound
 * at construction.
 */
#include "jsonrpc/MessageStreamWriter.h"

#include "text/Exceptions.h"

namespace quorvale::languageserver::jsonrpc {
namespace {

constexpr std::string_view kHeaderPrefix = "Content-Length: ";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// Checks the pointer before the reference member is bound to it, since a reference cannot be null.
IOutputStream& Require(IOutputStream* stream) {
    if (!stream)
        throw ArgumentNullException("outputStream");
    return *stream;
}

} // namespace

MessageStreamWriter::MessageStreamWriter(IOutputStream* outputStream) : output_(Require(outputStream)) {}

std::string_view MessageStreamWriter::IntToSpan(uint64_t value, std::span<char, 16> destination) noexcept {
    std::size_t start = destination.size();
    // Digits come out lowest first, so they fill the buffer from its end: 305 puts 5, 0, 3 at
    // indexes 15, 14, 13. Testing after the first pass makes 0 give "0", not an empty text.
    do {
        destination[--start] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && start > 0);
    return std::string_view(destination.data() + start, destination.size() - start);
}

void MessageStreamWriter::WriteHeader(std::size_t count) {
    char digits[16];
    std::string_view text = IntToSpan(count, std::span<char, 16>(digits));
    output_.Write(kHeaderPrefix.data(), kHeaderPrefix.size());
    output_.Write(text.data(), text.size());
    output_.Write(kHeaderEnd.data(), kHeaderEnd.size());
}

void MessageStreamWriter::Write(const char* bytes, std::size_t count) {
    WriteHeader(count);
    output_.Write(bytes, count);
    output_.Flush();
}

} // namespace quorvale::languageserver::jsonrpc

/*
 * Turns requests and responses into length-prefixed byte frames and back. SendMessage encodes the
 * body before it takes the one write slot, then writes length and body as a pair; ProcessMessage
 * reads one frame, parses it and passes the result to the handler registered for its kind.
 * EncodeBody and ParseBody must mirror each other field by field, since the body has no field
 * names and only the leading type byte tells the two layouts apart. Senders share slotTaken_ under
 * slotMutex_, while the read path takes no lock and so relies on one reader at a time.
 */
#include "jsonrpc/ipc/PipeStreamWrapper.h"

#include "jsonrpc/InvalidDataException.h"
#include "jsonrpc/ipc/IOException.h"
#include "jsonrpc/ipc/IRequestHandler.h"
#include "jsonrpc/ipc/IResponseHandler.h"
#include "jsonrpc/ipc/NamedPipeClientStream.h"
#include "jsonrpc/ipc/VarInt.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

namespace quorvale::languageserver::ipc {

using jsonrpc::InvalidDataException;

namespace {

void AppendText(std::string& out, std::string_view text) {
    // The 0 byte ends the text on the wire, so the text cannot hold one.
    out.append(text.substr(0, text.find('\0')));
    out.push_back('\0');
}

// The size goes first because these bytes are copied whole, with no end mark: the two bytes "42"
// travel as 02 34 32.
void AppendBytes(std::string& out, std::string_view bytes) {
    VarInt::Write(out, static_cast<int32_t>(bytes.size()));
    out.append(bytes);
}

// A cursor over a body it does not own, so the viewed bytes must outlive the reader. Each read
// checks its bounds before it moves pos_, which keeps pos_ at or below the body size, so that
// body_.size() - pos_ cannot wrap around.
class BodyReader {
public:
    explicit BodyReader(std::string_view body) : body_(body) {}

    uint8_t Byte() {
        if (pos_ >= body_.size())
            Malformed();
        return static_cast<uint8_t>(body_[pos_++]);
    }
    int32_t Number() {
        int32_t value = 0;
        if (!VarInt::TryRead(body_, pos_, value))
            Malformed();
        return value;
    }
    std::string Text() {
        std::size_t end = body_.find('\0', pos_);
        if (end == std::string_view::npos)
            Malformed();
        std::string text(body_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return text;
    }
    std::string Bytes() {
        // TryRead rejects anything above the int32_t range, so the number is never negative and
        // the cast keeps its value.
        auto length = static_cast<std::size_t>(Number());
        if (length > body_.size() - pos_)
            Malformed();
        std::string bytes(body_.substr(pos_, length));
        pos_ += length;
        return bytes;
    }
    /// A count of items that each take at least one byte, so that a forged
    /// count cannot make the reader reserve more than the body holds.
    std::size_t Count() {
        auto count = static_cast<std::size_t>(Number());
        // Even an empty item takes one byte, a 0 length or the 0 that ends a text, so with 3 bytes
        // left a count of 4 is refused.
        if (count > body_.size() - pos_)
            Malformed();
        return count;
    }

private:
    [[noreturn]] static void Malformed() { throw InvalidDataException("The pipe message is malformed."); }

    std::string_view body_;
    std::size_t pos_ = 0;
};

} // namespace

// A null stream is refused here, which lets the read and write methods use stream_ without a
// check.
PipeStreamWrapper::PipeStreamWrapper(std::shared_ptr<NamedPipeClientStream> stream) : stream_(std::move(stream)) {
    if (!stream_)
        throw ArgumentNullException("stream");
}

// For call 5 of "Predict" with the single argument 7 and no type arguments, the body is the type
// byte, 05, "Predict" and 00, 01 (one parameter), 01 and '7', then 00 (no type arguments): 14
// bytes.
std::string PipeStreamWrapper::EncodeBody(MessageType type, const PipeMessage& message) {
    std::string body;
    if (type == MessageType::Request && std::holds_alternative<SerializedPipeRequest>(message)) {
        const auto& request = std::get<SerializedPipeRequest>(message);
        body.push_back(static_cast<char>(MessageType::Request));
        VarInt::Write(body, request.CallId);
        AppendText(body, request.MethodName);
        VarInt::Write(body, static_cast<int32_t>(request.Parameters.size()));
        for (const std::string& parameter : request.Parameters)
            AppendBytes(body, parameter);
        VarInt::Write(body, static_cast<int32_t>(request.GenericArguments.size()));
        for (const std::string& name : request.GenericArguments)
            AppendText(body, name);
    } else if (type == MessageType::Response && std::holds_alternative<SerializedPipeResponse>(message)) {
        const auto& response = std::get<SerializedPipeResponse>(message);
        body.push_back(static_cast<char>(MessageType::Response));
        VarInt::Write(body, response.CallId);
        // This flag tells ParseBody which field follows, because only one of Data and Error
        // travels.
        body.push_back(response.Succeeded ? 1 : 0);
        if (response.Succeeded)
            AppendBytes(body, response.Data);
        else
            AppendText(body, response.Error);
    } else {
        // The type and the held alternative must agree; a mismatch fails here, before a byte
        // reaches the pipe.
        throw ArgumentException("message", "The message does not match its message type.");
    }
    return body;
}

PipeMessage PipeStreamWrapper::ParseBody(std::string_view body) {
    BodyReader reader(body);
    uint8_t type = reader.Byte();
    int32_t callId = reader.Number();
    if (type == static_cast<uint8_t>(MessageType::Request)) {
        SerializedPipeRequest request;
        request.CallId = callId;
        request.MethodName = reader.Text();
        std::size_t count = reader.Count();
        request.Parameters.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            request.Parameters.push_back(reader.Bytes());
        count = reader.Count();
        request.GenericArguments.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            request.GenericArguments.push_back(reader.Text());
        return request;
    }
    // Every other type reads as a response; the caller rejects unknown types.
    bool succeeded = reader.Byte() != 0;
    // A result is read as counted bytes and an error as text up to its 0 byte, matching the two
    // branches of EncodeBody.
    if (succeeded)
        return SerializedPipeResponse::Success(callId, reader.Bytes());
    return SerializedPipeResponse::Failure(callId, reader.Text());
}

void PipeStreamWrapper::SendMessage(MessageType type, const PipeMessage& message, std::stop_token stop) {
    // Encoding and the length check come before the slot is taken, so a message that cannot be
    // sent holds up no other sender.
    std::string body = EncodeBody(type, message);
    if (body.size() > static_cast<std::size_t>(kMaxMessageLength))
        throw IOException("The pipe message is too long.");
    std::string length;
    VarInt::Write(length, static_cast<int32_t>(body.size()));
    if (stop.stop_requested())
        throw jsonrpc::OperationCanceledException();
    {
        std::unique_lock lock(slotMutex_);
        // The wait ignores the stop token and ends when the slot is free or the time limit has
        // passed; the predicate also covers spurious wake-ups.
        if (!slotFree_.wait_for(lock, kSendLockTimeout, [this] { return !slotTaken_; }))
            throw IOException("Timed out waiting to write to the pipe.");
        // From here the flag, not the mutex, keeps other senders out. The mutex is released before
        // the writes, so waiting senders can still time out during a slow one.
        slotTaken_ = true;
    }
    // The slot is given back also when a write fails.
    struct Release {
        PipeStreamWrapper& self;
        ~Release() {
            {
                std::lock_guard lock(self.slotMutex_);
                self.slotTaken_ = false;
            }
            // One slot was freed, so waking one waiter is enough; the mutex is already released,
            // so that waiter need not block on it again.
            self.slotFree_.notify_one();
        }
    } release{*this};
    // Catches a stop that came during the wait. The token is not checked after this, because
    // stopping between the two writes would leave a length without its body.
    if (stop.stop_requested())
        throw jsonrpc::OperationCanceledException();
    stream_->Write(length.data(), length.size());
    stream_->Write(body.data(), body.size());
}

// A read may return fewer bytes than asked for: 10 wanted bytes can arrive as 4 and then 6. A read
// of 0 bytes means the pipe has ended, even in the middle of a body.
void PipeStreamWrapper::ReadExactly(char* buffer, std::size_t count) {
    while (count > 0) {
        std::size_t got = stream_->Read(buffer, count);
        if (got == 0)
            throw jsonrpc::OperationCanceledException("Pipe has closed.");
        buffer += got;
        count -= got;
    }
}

// The length is read one byte at a time, since its size is known only at its last byte and a
// larger read would swallow the start of the body.
std::string PipeStreamWrapper::ReadBody() {
    VarInt::Decoder decoder;
    int32_t length = 0;
    while (true) {
        char byte = 0;
        if (stream_->Read(&byte, 1) == 0)
            throw jsonrpc::OperationCanceledException("Pipe has closed.");
        VarInt::Step step = decoder.Feed(static_cast<uint8_t>(byte));
        if (step == VarInt::Step::Overlong)
            throw InvalidDataException("The pipe message length is malformed.");
        if (step == VarInt::Step::Done) {
            length = decoder.Value();
            break;
        }
    }
    // An encoded body holds at least its type byte, so a 0 length is no message and is taken as
    // the end of the pipe. ProcessMessage relies on this when it reads body[0].
    if (length == 0)
        throw jsonrpc::OperationCanceledException("Pipe has closed.");
    // Checked before the buffer is allocated, so the announced length alone cannot claim more than
    // the limit.
    if (length > kMaxMessageLength)
        throw InvalidDataException("The pipe message of " + std::to_string(length) + " bytes is too long.");
    std::string body(static_cast<std::size_t>(length), '\0');
    ReadExactly(body.data(), body.size());
    return body;
}

void PipeStreamWrapper::ProcessMessage() {
    std::string body = ReadBody();
    // The type byte is checked before parsing, so that an unknown type is named.
    auto type = static_cast<uint8_t>(body[0]);
    if (type != static_cast<uint8_t>(MessageType::Request) && type != static_cast<uint8_t>(MessageType::Response))
        throw InvalidOperationException("Unrecognized message type: " + std::to_string(type));
    PipeMessage message = ParseBody(body);
    if (auto* request = std::get_if<SerializedPipeRequest>(&message)) {
        // Loaded once, so the null check and the call see the same pointer even if the handler is
        // replaced meanwhile.
        IRequestHandler* handler = requestHandler_.load();
        if (!handler)
            throw InvalidOperationException("Request received but this endpoint is not set up to handle requests.");
        handler->HandleRequest(std::move(*request));
        return;
    }
    IResponseHandler* handler = responseHandler_.load();
    if (!handler)
        throw InvalidOperationException("Response received but this endpoint is not set up to make requests.");
    handler->HandleResponse(std::get<SerializedPipeResponse>(std::move(message)));
}

} // namespace quorvale::languageserver::ipc

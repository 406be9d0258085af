/*
 * Exercises the message channel in both directions through in-memory streams. On the way in, bytes
 * pass from StringInput through the header and body parsing to an optional RpcRequest, either one
 * call at a time with ManualReader or through the reader's own loop. On the way out,
 * MessageStreamWriter puts envelopes into CaptureOutput, where the loop's error replies and
 * telemetry also end up. Tests that run the loop wait until the reader is disposed before they
 * look at the output or the queue. The last tests cover id conversion and the telemetry form on
 * their own.
 */
#include "jsonrpc/CancelParams.h"
#include "jsonrpc/ChannelStreams.h"
#include "jsonrpc/EndOfStreamException.h"
#include "jsonrpc/InvalidDataException.h"
#include "jsonrpc/InvalidMessageException.h"
#include "jsonrpc/MessageStreamReader.h"
#include "jsonrpc/MessageStreamWriter.h"
#include "jsonrpc/RpcErrorCodes.h"
#include "support/JsonException.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::jsonrpc::testing;

namespace {

// The order of the members matters: the writer is given the address of output, so output has to be
// constructed first and destroyed last.
struct Channel {
    CaptureOutput output;
    MessageStreamWriter writer{&output};
};

// The reader without its loop, so that each step can be driven by hand.
struct ManualReader : Channel {
    explicit ManualReader(std::string input, std::size_t chunk = 7) : in(std::move(input), chunk) {}
    // Stays ahead of reader, whose initializer takes its address. The writer comes from the base
    // class, which is constructed earlier still.
    StringInput in;
    MessageStreamReader reader{&in, writer, false};
};

// Line ends may be bare newlines, names ignore case and outer blanks, and lines of no use are
// skipped. With two lengths the last one wins: taking 99 would run into the end of the input.
TEST(MessageFramingTest, HeaderFormsThatYieldOneMessage) {
    const std::string body = "{}";
    for (const std::string& header : {
             std::string("Content-Length: 2\r\n\r\n"),
             std::string("Content-Length: 2\n\n"),
             std::string("content-length: 2\r\n\r\n"),
             std::string("CONTENT-LENGTH: 2\r\n\r\n"),
             std::string("  Content-Length \t:  2  \r\n\r\n"),
             std::string("Content-Type: application/vscode-jsonrpc\r\nContent-Length: 2\r\n\r\n"),
             std::string("Content-Length: 2\r\nContent-Type: x\r\n\r\n"),
             std::string("Content-Length: 99\r\nContent-Length: 2\r\n\r\n"),
             std::string(":ignored\r\nno colon\r\nContent-Length: 2\r\n\r\n"),
             std::string("Content-Length: +2\r\n\r\n"),
         }) {
        // The extra text follows directly on the two body bytes, as a next frame would, so the
        // length alone marks where the body ends.
        ManualReader r(header + body + "trailing");
        std::optional<RpcRequest> message = r.reader.ReadRequest();
        // An empty object is still a message, only one without a method. That differs from a null
        // body, which gives no message.
        EXPECT_TRUE(message.has_value()) << header;
        EXPECT_FALSE(message->Method) << header;
    }
}

// A length of -1 in the message means that no value was found, either because the header is absent
// or because nothing follows its colon.
TEST(MessageFramingTest, BadLengthsFailWithTheirValue) {
    // 4294967298 is 2^32 + 2, so cutting it to 32 bits would give 2, which fits the body "{}" and
    // would go unnoticed. 268435457 is 2^28 + 1.
    for (const auto& [header, text] : std::vector<std::pair<std::string, std::string>>{
             {"Content-Length:\r\n\r\n", "Unexpected Content-Length: -1"},
             {"Content-Type: x\r\n\r\n", "Unexpected Content-Length: -1"},
             {"Content-Length: 0\r\n\r\n", "Unexpected Content-Length: 0"},
             {"Content-Length: -4\r\n\r\n", "Unexpected Content-Length: -4"},
             // Beyond 32 bits and beyond the cap: refused before anything is allocated.
             {"Content-Length: 4294967298\r\n\r\n", "Unexpected Content-Length: 4294967298"},
             {"Content-Length: 268435457\r\n\r\n", "Unexpected Content-Length: 268435457"},
         }) {
        ManualReader r(header + "{}");
        try {
            r.reader.ReadRequest();
            ADD_FAILURE() << header;
        } catch (const InvalidDataException& e) {
            EXPECT_EQ(e.what(), text);
        }
        // The buffer must still be unallocated here, which shows that the length is checked before
        // memory is reserved for it.
        EXPECT_EQ(r.reader.BodyBufferSize(), 0u);
    }
    // These headers fail for other reasons than a refused value, each with its own exception type:
    // a stray character after the digit, twenty digits that exceed 64 bits, and a header line of
    // about 9000 characters.
    ManualReader notANumber("Content-Length: 1x\r\n\r\n");
    EXPECT_THROW(notANumber.reader.ReadRequest(), quorvale::FormatException);
    ManualReader tooLong("Content-Length: 99999999999999999999\r\n\r\n");
    EXPECT_THROW(tooLong.reader.ReadRequest(), std::overflow_error);
    ManualReader longLine("X: " + std::string(9000, 'a') + "\r\n\r\n");
    EXPECT_THROW(longLine.reader.ReadRequest(), InvalidDataException);
}

TEST(MessageFramingTest, EndOfInputAndBadBodies) {
    // Input that ends inside the header counts as a cancelled read, while a body cut short, with 2
    // of 10 promised bytes, is an EndOfStreamException. Callers can tell the two apart by type.
    ManualReader inHeader("Content-Len");
    EXPECT_THROW(inHeader.reader.ReadRequest(), OperationCanceledException);
    ManualReader inBody("Content-Length: 10\r\n\r\n{}");
    EXPECT_THROW(inBody.reader.ReadRequest(), EndOfStreamException);
    // Invalid JSON anywhere in the first value is a parse error; valid JSON
    // that is no request object is an invalid request.
    for (const auto& [body, code] : std::vector<std::pair<std::string, int32_t>>{
             {"{/*c*/}", RpcErrorCodes::ParseError},
             {"{\"id\":1,}", RpcErrorCodes::ParseError},
             {"{\"id\":", RpcErrorCodes::ParseError},
             {std::string(70, '[') + std::string(70, ']'), RpcErrorCodes::ParseError},
             {"[1, 2,]", RpcErrorCodes::ParseError},
             {"nope", RpcErrorCodes::ParseError},
             {"[{\"method\":\"a\"}, {\"method\":\"b\"}]", RpcErrorCodes::InvalidRequest},
             {"[]", RpcErrorCodes::InvalidRequest},
             {"\"text\"", RpcErrorCodes::InvalidRequest},
             {"42", RpcErrorCodes::InvalidRequest},
             {"{\"method\":5}", RpcErrorCodes::InvalidRequest},
         }) {
        // The body of seventy nested arrays is balanced JSON, so its parse error comes from the
        // depth alone.
        ManualReader r(Frame(body));
        try {
            r.reader.ReadRequest();
            // A non-fatal failure, so the remaining bodies are still tried.
            ADD_FAILURE() << body;
        } catch (const InvalidMessageException& e) {
            EXPECT_EQ(e.Code(), code) << body << ": " << e.what();
        }
    }
    // A null body is no error: the call succeeds and returns an empty optional.
    ManualReader null(Frame("null"));
    EXPECT_FALSE(null.reader.ReadRequest().has_value());
}

TEST(MessageFramingTest, DecodesTheEnvelopeMembers) {
    ManualReader r(
        Frame(R"({"jsonrpc":"2.0","id":"x","method":"m","params":{"a":[1]},"result":5,"error":{"code":1}})"));
    RpcRequest message = *r.reader.ReadRequest();
    // Ids and parameters are kept as raw JSON, so a string id still has its quotes, while the
    // method is decoded to UTF-16 text.
    EXPECT_EQ(message.Id.Text(), "\"x\"");
    EXPECT_EQ(message.Method, u"m");
    EXPECT_EQ(message.Params.Text(), R"({"a":[1]})");
    // The result member is present in the input but is not taken over, unlike error on the next
    // line.
    EXPECT_FALSE(message.Result.IsDefined());
    EXPECT_EQ(message.Error.Text(), R"({"code":1})");
}

TEST(MessageFramingTest, BodyBufferShrinksAfterManySmallMessages) {
    const std::size_t big = 2 * 1024 * 1024;
    // The wrapping characters {"m":" and "} make up 8 bytes, so the body is exactly 2 MiB long.
    std::string input = Frame("{\"m\":\"" + std::string(big - 8, 'a') + "\"}");
    for (int i = 0; i < 102; ++i)
        input += Frame("{\"m\":1}");
    // Reads of 64 KiB instead of 7 bytes keep the number of calls for the 2 MiB body low.
    ManualReader r(input, 1 << 16);
    r.reader.ReadRequest();
    // For a body of 2097152 bytes the buffer is expected to have 8388616.
    EXPECT_EQ(r.reader.BodyBufferSize(), 4 * big + 8);
    // The first 101 small messages leave the big buffer alone. Only the 102nd, read below, brings
    // it down to 1 MiB, so a single large message among small ones does not cause constant
    // reallocation.
    for (int i = 0; i < 101; ++i)
        r.reader.ReadRequest();
    EXPECT_EQ(r.reader.BodyBufferSize(), 4 * big + 8);
    r.reader.ReadRequest();
    EXPECT_EQ(r.reader.BodyBufferSize(), 1024u * 1024u);
}

TEST(MessageFramingTest, BodyBufferNeverGrowsBeyondTheCap) {
    const std::size_t big = 100 * 1024 * 1024;
    ManualReader r(Frame("{\"m\":\"" + std::string(big - 8, 'a') + "\"}"), 1 << 20);
    r.reader.ReadRequest();
    // The growth seen in the previous test would give 4 * 104857600 + 8 = 419430408 bytes for this
    // body, which is above the cap, so the size stops at the cap itself.
    EXPECT_EQ(r.reader.BodyBufferSize(), static_cast<std::size_t>(MessageStreamReader::kMaxContentLength));
}

// Without the third argument the constructor starts the read loop, so the test makes no read calls
// itself. The null body does not stop the loop, but the zero length does, and the frame of "b"
// behind it is not reached.
TEST(MessageReaderTest, ReadLoopQueuesThenClosesAndReportsOnce) {
    Channel channel;
    StringInput in(Frame(R"({"method":"a"})") + Frame("null") + "Content-Length: 0\r\n\r\n" +
                   Frame(R"({"method":"b"})"));
    MessageStreamReader reader(&in, channel.writer);
    // The output is examined only after disposal. This relies on the loop writing its report
    // before the reader counts as disposed.
    while (!reader.IsDisposed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<std::string> bodies = channel.output.Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], R"({"jsonrpc":"2.0","method":"telemetry/event","params":{"event":"exception",)"
                         R"("exception":"InvalidDataException","message":"Unexpected Content-Length: 0"}})");
    // A closed reader hands out nothing, even with messages queued.
    std::optional<RpcRequest> message;
    EXPECT_FALSE(reader.TryGetRequest(message));
}

// A bad body, unlike a bad length, leaves the position of the next frame known, so the loop can
// answer it and carry on.
TEST(MessageReaderTest, BodiesThatAreNoRequestAreAnsweredAndReadingGoesOn) {
    Channel channel;
    StringInput in(Frame("{\"method\":\"a\",}") + Frame("[1,2]") + Frame(R"({"method":"b"})"));
    MessageStreamReader reader(&in, channel.writer);
    while (!reader.IsDisposed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<std::string> bodies = channel.output.Bodies();
    // Each of the two bad bodies gives two frames, first the error reply and then the telemetry
    // event: 2 * 2 = 4. The good request writes nothing.
    ASSERT_EQ(bodies.size(), 4u);
    // JSON-RPC asks for a null id in the reply when the id of the request could not be determined.
    EXPECT_EQ(bodies[0], R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})");
    EXPECT_NE(bodies[1].find(R"("method":"telemetry/event")"), std::string::npos) << bodies[1];
    EXPECT_NE(bodies[1].find(R"("exception":"InvalidMessageException")"), std::string::npos) << bodies[1];
    EXPECT_EQ(bodies[2], R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})");
    EXPECT_NE(bodies[3].find(R"("method":"telemetry/event")"), std::string::npos) << bodies[3];
    // The request after them was queued (the end of the input closed the
    // reader only then, so it hands nothing out any more).
    EXPECT_TRUE(reader.WaitForRequestAsync(1));
}

TEST(MessageReaderTest, EndOfInputClosesSilently) {
    Channel channel;
    // The second frame promises 5 bytes and delivers one, so the loop meets the end inside a body.
    // Unlike a bad length, that is not reported to the client.
    StringInput in(Frame(R"({"method":"a"})") + "Content-Length: 5\r\n\r\n{");
    MessageStreamReader reader(&in, channel.writer);
    while (!reader.IsDisposed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(channel.output.Text(), "");
}

TEST(MessageReaderTest, QueueAndWait) {
    Channel channel;
    // The queue is tested on its own, with no input stream and no loop behind it.
    CommonMessageReader queue(channel.writer);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.WaitForRequestAsync(100));
    // The bound is 10 ms below the requested wait, so a coarse timer does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));

    // Enqueues while the main thread is already waiting, which has to wake it long before the 5
    // seconds are over. The queue is declared earlier, so it outlives the thread, which is joined
    // on destruction.
    std::jthread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        RpcRequest request;
        request.Method = u"x";
        queue.Enqueue(request);
    });
    EXPECT_TRUE(queue.WaitForRequestAsync(5000));
    // Waiting does not remove the entry; TryGetRequest does.
    EXPECT_TRUE(queue.WaitForRequestAsync(5000)); // still queued: at once
    queue.Enqueue(std::nullopt);
    std::optional<RpcRequest> message;
    ASSERT_TRUE(queue.TryGetRequest(message));
    EXPECT_EQ(message->Method, u"x");
    // The return value and the optional say different things: true with an empty optional is a
    // queued null body, false means that the queue has nothing.
    ASSERT_TRUE(queue.TryGetRequest(message));
    EXPECT_FALSE(message.has_value()); // the empty entry of a null body
    EXPECT_FALSE(queue.TryGetRequest(message));
}

TEST(MessageWriterTest, FramesAndEnvelopes) {
    Channel c;
    RawJson seven = *RawJson::Parse("7");
    int32_t result = 5;
    c.writer.WriteResultResponse<EnvelopeOptions>(seven, result);
    c.writer.WriteResultResponse<EnvelopeOptions, AnyValue>(*RawJson::Parse("\"abc\""), AnyValue());
    c.writer.WriteErrorResponse(seven, -32800, u"bad <x>");
    c.writer.WriteNotification<EnvelopeOptions, AnyValue>(u"n", nullptr);
    // A notification without a method is still sent, with null as its method.
    c.writer.Send<EnvelopeOptions>(RpcNotification<AnyValue>{std::nullopt, nullptr});
    // An undefined id leaves the member out altogether, so this request looks like a notification
    // on the wire.
    c.writer.Send<EnvelopeOptions>(OutgoingRpcRequest<AnyValue>{u"r", nullptr, RawJson()});
    c.writer.SendCodeLensRefresh();
    // Ten calls are made but nine frames are expected: this log message has no entry in the list,
    // while the warning after it does.
    c.writer.WriteMessage(u"", MessageType::Log);
    c.writer.SendShowMessage(u"", MessageType::Warning);
    c.writer.WriteMessage(u"h\u00e9", MessageType::Log);
    // The first body has 35 bytes, and its header line has 16 + 2 + 2 = 20 characters.
    EXPECT_EQ(c.output.Text().substr(0, 20), "Content-Length: 35\r\n");
    std::vector<std::string> expected{
        R"({"jsonrpc":"2.0","id":7,"result":5})",
        R"({"jsonrpc":"2.0","id":"abc","result":null})",
        R"({"jsonrpc":"2.0","id":7,"error":{"code":-32800,"message":"bad \u003Cx\u003E"}})",
        R"({"jsonrpc":"2.0","method":"n","params":null})",
        R"({"jsonrpc":"2.0","method":null,"params":null})",
        R"({"jsonrpc":"2.0","method":"r","params":null})",
        R"({"jsonrpc":"2.0","id":4097,"method":"workspace/codeLens/refresh","params":null})",
        R"({"jsonrpc":"2.0","method":"window/showMessage","params":{"type":2,"message":""}})",
        R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":4,"message":"h\u00E9"}})",
    };
    EXPECT_EQ(c.output.Bodies(), expected);

    // A response without an id cannot be written and leaves the channel usable.
    std::string before = c.output.Text();
    EXPECT_THROW(c.writer.WriteErrorResponse(RawJson(), 1, u"x"), JsonException);
    EXPECT_EQ(c.output.Text(), before);
    // The code lens refresh above took 4097, the first id, and the failed response used none, so
    // the next request gets 4098.
    int64_t next = c.writer.SendRequest<EnvelopeOptions, AnyValue>(u"r", nullptr);
    EXPECT_EQ(next, 4098);
}

TEST(MessageWriterTest, IntToSpan) {
    char digits[16];
    // The largest value, 1844674407370955, has 16 digits and fills the buffer exactly, so there is
    // no room for a terminator and the result must carry its own length.
    for (const auto& [value, text] : std::vector<std::pair<uint64_t, std::string>>{
             {0, "0"}, {7, "7"}, {10, "10"}, {268435456, "268435456"}, {UINT64_MAX / 10000, "1844674407370955"}}) {
        EXPECT_EQ(MessageStreamWriter::IntToSpan(value, std::span<char, 16>(digits)), text);
    }
    EXPECT_THROW(MessageStreamWriter(nullptr), quorvale::ArgumentNullException);
    Channel channel;
    EXPECT_THROW(MessageStreamReader(nullptr, channel.writer, false), quorvale::ArgumentNullException);
}

// Only a plain integer within 64 bits is accepted. 1e3 is refused although its value is whole, and
// 9223372036854775808 is one above INT64_MAX. Requests and cancel parameters must agree in every
// row, or a cancellation could miss its request.
TEST(MessageIdsTest, IntegralIdsOnly) {
    for (const auto& [json, ok, value] : std::vector<std::tuple<std::string, bool, int64_t>>{
             {"7", true, 7},
             {"-3", true, -3},
             {"9223372036854775807", true, INT64_MAX},
             {"\"7\"", false, 0},
             {"7.5", false, 0},
             {"1e3", false, 0},
             {"9223372036854775808", false, 0},
             {"null", false, 0},
             {"", false, 0},
         }) {
        RpcRequest request;
        CancelParams cancel;
        if (!json.empty()) {
            request.Id = *RawJson::Parse(json);
            cancel.Id = AnyValue(*RawJson::Parse(json));
        }
        // Starting from 99 shows that a failed conversion sets the output to 0 and does not leave
        // it untouched.
        int64_t id = 99;
        EXPECT_EQ(request.TryGetIdAsLong(id), ok) << json;
        EXPECT_EQ(id, value) << json;
        id = 99;
        EXPECT_EQ(cancel.TryGetIdAsLong(id), ok) << json;
        EXPECT_EQ(id, value) << json;
    }
    CancelParams fromCode;
    // This id is built from a typed value and not from parsed JSON, so it takes another way into
    // AnyValue, and the 32-bit number must widen with its sign.
    fromCode.Id = AnyValue::From<int32_t>(-12);
    int64_t id = 0;
    EXPECT_TRUE(fromCode.TryGetIdAsLong(id));
    EXPECT_EQ(id, -12);
}

TEST(TelemetryTest, ExceptionFormWithoutStack) {
    // The exception name is the type's name without its namespace, and an absent data value leaves
    // the member out instead of writing null.
    TelemetryParams params = TelemetryParams::Exception(quorvale::InvalidOperationException("boom"), std::nullopt);
    EXPECT_EQ(JsonSerializer<EnvelopeOptions>::Serialize(params),
              R"({"event":"exception","exception":"InvalidOperationException","message":"boom"})");
    params = TelemetryParams::Exception(std::runtime_error("x"), u"crash");
    EXPECT_EQ(JsonSerializer<EnvelopeOptions>::Serialize(params),
              R"({"event":"exception","exception":"runtime_error","message":"x","data":"crash"})");
}

} // namespace

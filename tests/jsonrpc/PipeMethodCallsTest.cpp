// The method-call channel to the AI completion engine, against a Node.js
// peer that listens on a Unix socket (PipeMethodCallsPeer.js next to this file).

#include "NodePipePeer.h"
#include "OracleAvailability.h"
#include "jsonrpc/InvalidDataException.h"
#include "jsonrpc/ipc/IOException.h"
#include "jsonrpc/ipc/IQuillmindClient.h"
#include "jsonrpc/ipc/MethodInvoker.h"
#include "jsonrpc/ipc/NamedPipeClientStream.h"
#include "jsonrpc/ipc/NetJsonPipeSerializer.h"
#include "jsonrpc/ipc/PipeClientWithCallback.h"
#include "jsonrpc/ipc/PipeInvokeFailedException.h"
#include "jsonrpc/ipc/PipeInvokerHostExtensions.h"
#include "jsonrpc/ipc/PipeStreamWrapper.h"
#include "jsonrpc/ipc/QuillmindServerProxy.h"
#include "jsonrpc/ipc/RequestHandler.h"
#include "jsonrpc/ipc/VarInt.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace quorvale::languageserver::ipc {
namespace {

using namespace std::chrono_literals;
using jsonrpc::OperationCanceledException;

// Iterating as unsigned char keeps bytes from 0x80 up from becoming negative indexes into the
// digit table.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Takes ints so that zero bytes and values above 127 can be written as plain numbers. Each value
// is cut to one byte.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// ---------------------------------------------------------------------------
// Wire format, without a peer.

TEST(PipeVarIntTest, EncodesAndDecodesTheFramingNumbers) {
    struct Case {
        int32_t value;
        std::string bytes;
    };
    // Seven bits go into each byte, lowest first, and the top bit says that more follow. 300 is 2
    // * 128 + 44, so it becomes 44 + 128 = 172 and then 2. INT32_MAX fills four bytes with 28 one
    // bits and leaves three more, 0x07, for the fifth.
    const Case cases[] = {{0, Bytes({0})},
                          {127, Bytes({127})},
                          {128, Bytes({128, 1})},
                          {300, Bytes({172, 2})},
                          {INT32_MAX, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07})}};
    for (const Case& c : cases) {
        std::string out;
        VarInt::Write(out, c.value);
        EXPECT_EQ(Hex(out), Hex(c.bytes)) << c.value;
        std::size_t pos = 0;
        // No valid number is negative, so a read that reports success without storing a value
        // would show.
        int32_t back = -1;
        ASSERT_TRUE(VarInt::TryRead(c.bytes, pos, back)) << c.value;
        EXPECT_EQ(back, c.value);
        // The position must end just behind the number, because the next field is read from there.
        EXPECT_EQ(pos, c.bytes.size());
    }
}

TEST(PipeVarIntTest, RefusesNegativeOverlongAndTruncatedNumbers) {
    std::string out;
    try {
        VarInt::Write(out, -1);
        FAIL() << "no failure";
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "value");
        EXPECT_EQ(e.Message(), "Cannot write negative value as varint");
    }
    // The fifth byte starts at bit 28, so 0x07 is the most it may hold; 0x08 would set bit 31 and
    // give 2^31, one above INT32_MAX. Failure is a false return here, whereas Write throws for a
    // negative value.
    const std::string bad[] = {
        Bytes({0x80}),                               // ends inside the number
        Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), // more than 5 bytes
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x08}),       // above the 32-bit signed range
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
    };
    for (const std::string& bytes : bad) {
        std::size_t pos = 0;
        int32_t value = 0;
        EXPECT_FALSE(VarInt::TryRead(bytes, pos, value)) << Hex(bytes);
    }
}

TEST(PipeMessageBodyTest, RequestAndResponseBodiesRoundTrip) {
    SerializedPipeRequest request{300, "Predict", {"\"u\"", "42"}, {"System.String"}};
    std::string body = PipeStreamWrapper::EncodeBody(MessageType::Request, request);
    // A request body is the type byte 0, the call id as a varint, the method name with a closing
    // 0, the argument count, each argument as length and JSON, then the count of type arguments
    // and their names, each closed by a 0. The explicit sizes 8 and 14 keep the closing zero,
    // which the plain string constructor would drop.
    EXPECT_EQ(Hex(body), Hex(Bytes({0, 172, 2}) + std::string("Predict\0", 8) + Bytes({2, 3}) + "\"u\"" + Bytes({2}) +
                             "42" + Bytes({1}) + std::string("System.String\0", 14)));
    auto parsed = std::get<SerializedPipeRequest>(PipeStreamWrapper::ParseBody(body));
    EXPECT_EQ(parsed.CallId, 300);
    EXPECT_EQ(parsed.MethodName, "Predict");
    EXPECT_EQ(parsed.Parameters, request.Parameters);
    EXPECT_EQ(parsed.GenericArguments, request.GenericArguments);

    auto failure = SerializedPipeResponse::Failure(5, "boom");
    body = PipeStreamWrapper::EncodeBody(MessageType::Response, failure);
    // A failed response is the type byte 1, the call id, a success byte of 0 and the error text
    // with a closing 0. A successful one has a length and the result's JSON after the success byte
    // instead.
    EXPECT_EQ(Hex(body), Hex(Bytes({1, 5, 0}) + std::string("boom\0", 5)));
    auto back = std::get<SerializedPipeResponse>(PipeStreamWrapper::ParseBody(body));
    EXPECT_FALSE(back.Succeeded);
    EXPECT_EQ(back.Error, "boom");
    // Any success byte other than 0 means succeeded.
    back = std::get<SerializedPipeResponse>(PipeStreamWrapper::ParseBody(Bytes({1, 5, 9, 4}) + "null"));
    EXPECT_TRUE(back.Succeeded);
    EXPECT_EQ(back.Data, "null");

    // The type and the kind of message passed with it must agree; a request cannot go out marked
    // as a response.
    EXPECT_THROW(PipeStreamWrapper::EncodeBody(MessageType::Response, request), ArgumentException);
}

TEST(PipeMessageBodyTest, MalformedBodiesFailToParse) {
    // Each body breaks off or lies about a size at another field. The fourth, for example,
    // announces an argument of 9 bytes with only 2 left, and the fifth announces 127 arguments
    // with none following. All must end in the same exception type and not in a read past the end.
    const std::string bad[] = {
        Bytes({0}),                                                   // no call id
        Bytes({0, 0x81}),                                             // call id ends inside its varint
        Bytes({0, 1}) + "Predict",                                    // method name without its 0 byte
        Bytes({0, 1}) + std::string("P\0", 2) + Bytes({1, 9}) + "42", // argument longer than the body
        Bytes({0, 1}) + std::string("P\0", 2) + Bytes({0x7F}),        // forged argument count
        Bytes({0, 1}) + std::string("P\0", 2) + Bytes({0}),           // no type-argument count
        Bytes({1, 1}),                                                // no success byte
        Bytes({1, 1, 1, 5}) + "nul",                                  // result longer than the body
        Bytes({1, 1, 0}) + "boom",                                    // error text without its 0 byte
    };
    for (const std::string& body : bad)
        EXPECT_THROW(PipeStreamWrapper::ParseBody(body), jsonrpc::InvalidDataException) << Hex(body);
}

TEST(PipeNameTest, MapsNamesToSocketPathsAndRefusesEscapes) {
    // Works out the expected folder as TMPDIR when it is set and not empty, otherwise /tmp. One
    // closing slash is dropped, but a bare "/" is kept.
    std::string tmp = std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    if (tmp.size() > 1 && tmp.back() == '/')
        tmp.pop_back();
    EXPECT_EQ(NamedPipeClientStream::GetSocketPath("quillmind-42"), tmp + "/quillmind-42");
    // An absolute path is used as it stands, without the temporary folder in front.
    EXPECT_EQ(NamedPipeClientStream::GetSocketPath("/run/user/1000/engine.sock"), "/run/user/1000/engine.sock");
    // A plain name must not lead out of the folder, so separators of both kinds and leading dots
    // are refused. The embedded zero would cut the path short in a C call, and 200 characters do
    // not fit a Unix socket address, which holds 108 bytes on Linux.
    const std::string refused[] = {"", "a/b", "..", "..engine", "a\\b", std::string("a\0b", 3), std::string(200, 'x')};
    for (const std::string& name : refused)
        EXPECT_THROW(NamedPipeClientStream::GetSocketPath(name), ArgumentException) << name;
    // A Unix socket reaches only the local machine, so a server name other than "." cannot be
    // served.
    EXPECT_THROW(NamedPipeClientStream("remote-host", "engine"), NotSupportedException);
}

// The comparison is strict in both directions: root gets no exception, neither as the peer nor as
// the caller.
TEST(PipeNameTest, ThePeerMustBeTheSameUser) {
    EXPECT_TRUE(NamedPipeClientStream::IsSameUser(1000, 1000));
    EXPECT_FALSE(NamedPipeClientStream::IsSameUser(0, 1000));
    EXPECT_FALSE(NamedPipeClientStream::IsSameUser(1000, 0));
}

// A callback interface with operations, to show the order of the checks.
class Adder final : public IPipeCallback {
public:
    PipeValue InvokeOperation(const PipeOperationInfo& operation, const SerializedPipeRequest& request,
                              const IPipeSerializer& serializer) override {
        if (operation.Name == "Throw")
            throw InvalidOperationException("the handler failed");
        // Indexing the first parameter relies on the handler having compared the argument count
        // with the interface before it calls this. Text that is a JSON null becomes "none".
        return serializer.DeserializeText(request.Parameters[0]).value_or(u"none");
    }
};

TEST(PipeRequestHandlerTest, AnswersInTheOrderOfItsChecksWithMessagesOnly) {
    // Each operation is set up to trip one check: the numbers are the expected arguments and type
    // arguments, and the last flag marks ref parameters.
    PipeInterfaceInfo info{
        "Test.IAdder",
        {{"Echo", 1, 0, false}, {"Throw", 0, 0, false}, {"Generic", 0, 1, false}, {"ByRef", 0, 0, true}}};
    Adder adder;
    // This stream is never connected. The handler only needs it to be constructed, because the
    // test asks for each response directly.
    auto stream = std::make_shared<PipeStreamWrapper>(std::make_shared<NamedPipeClientStream>(".", "unused"));
    auto serializer = std::make_shared<NetJsonPipeSerializer>();
    RequestHandler handler(
        info, [&adder] { return &adder; }, stream, serializer);
    struct Case {
        SerializedPipeRequest request;
        bool succeeded;
        std::string text; // the error, or the result's JSON
    };
    // The second case shows that names are matched with their case. The last one passes the count
    // checks and fails only when the argument, an array, is read as text inside the operation; its
    // message is returned like that of any other failure.
    const Case cases[] = {
        {{1, "Echo", {"\"hi\""}, {}}, true, "\"hi\""},
        {{2, "echo", {"1"}, {}}, false, "Method 'echo' not found in interface 'Test.IAdder'."},
        {{3, "Echo", {}, {}}, false, "Parameter count mismatch for method 'Echo'."},
        {{4, "Generic", {}, {}}, false, "Generic argument count mismatch for method 'Generic'."},
        {{5, "ByRef", {}, {}}, false, "ref parameters are not supported. Method: 'ByRef'"},
        // The other end gets the failure's message, nothing of the server's insides.
        {{6, "Throw", {}, {}}, false, "the handler failed"},
        {{7, "Echo", {"[1]"}, {}}, false, "The pipe's JSON value has an unexpected kind."},
    };
    for (const Case& c : cases) {
        SerializedPipeResponse response = handler.GetTypedResponseForRequest(c.request).Serialize(*serializer);
        EXPECT_EQ(response.CallId, c.request.CallId);
        EXPECT_EQ(response.Succeeded, c.succeeded) << c.request.MethodName;
        // Only the field that belongs to the outcome is compared, the result's JSON on success and
        // the error text otherwise.
        EXPECT_EQ(c.succeeded ? response.Data : response.Error, c.text);
    }
    // This request also lacks the argument that Echo needs, yet the missing handler is what gets
    // reported, so the handler is looked up before the arguments are counted. The same holds for
    // the factory below that returns null.
    RequestHandler noFactory(info, {}, stream, serializer);
    EXPECT_EQ(noFactory.GetTypedResponseForRequest({1, "Echo", {}, {}}).Error,
              "No handler implementation registered for interface 'Test.IAdder' found.");
    RequestHandler nullHandler(
        info, [] { return static_cast<IPipeCallback*>(nullptr); }, stream, serializer);
    EXPECT_EQ(nullHandler.GetTypedResponseForRequest({1, "Echo", {}, {}}).Error,
              "Handler implementation returned null for interface 'Test.IAdder'");
}

// ---------------------------------------------------------------------------
// Against the Node.js peer.

class RecordingClient final : public IQuillmindClient {};

// Shared setup for tests that start a peer process. Tests declare the peer before the client, so
// the client is destroyed while the peer still runs, and the peer is killed after it.
class PipeMethodCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NodeAvailable()) {
            QV_ORACLE_UNAVAILABLE("node is not installed");
        }
    }

    // Returns a client that is already connected, or throws when connecting fails. The callback is
    // a member of the fixture and so outlives the clients that the tests hold. Without a check
    // argument the client's own rule for the peer's user applies.
    std::unique_ptr<PipeClientWithCallback> Connect(const NodePeer& peer, NamedPipeClientStream::PeerCheck check = {}) {
        auto client = std::make_unique<PipeClientWithCallback>(
            serializer_, peer.Path(), ".", IQuillmindClient::Interface(), [this] { return &callback_; },
            std::move(check));
        ConnectWithin(*client);
        return client;
    }

    // Calls a method below the proxy and returns the result as JSON text, so a null result is the
    // word null and a string keeps its quotes.
    std::string Invoke(PipeClientWithCallback& client, std::string method, std::vector<PipeValue> args,
                       std::chrono::milliseconds timeout = 5s, std::stop_token stop = {}) {
        return PipeInvokerHostExtensions::InvokeAsync(client, {std::move(method), std::move(args)}, stop, timeout);
    }

    // Polls for up to 500 * 10 ms = 5 s, since the state changes on another thread. The fatal
    // assertion leaves only this helper, so the calling test goes on after a failure.
    static void WaitForState(PipeClientWithCallback& client, PipeState state) {
        for (int i = 0; i < 500 && client.State() != state; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(client.State(), state);
    }

    // Turns the outcome of a call into a string to compare: the exception's message, or "no
    // failure" when nothing was thrown. The exception type is lost, so tests that care about it
    // catch it themselves.
    template <class F>
    static std::string FailureOf(F&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no failure";
    }

    std::shared_ptr<const IPipeSerializer> serializer_ = std::make_shared<NetJsonPipeSerializer>();
    RecordingClient callback_;
};

TEST_F(PipeMethodCallsTest, PredictSendsTheExactFrameAndNumbersCallsFromOne) {
    NodePeer peer("echo");
    auto client = Connect(peer);
    QuillmindServerProxy engine(*client, serializer_);

    // Builds the expected frame by hand. The body has 2 + 8 + 2 + 15 + 1 + 2 + 1 = 31 bytes, where
    // 15 is the quoted file name. Length and call id are written as single bytes, which is correct
    // only below 128.
    auto frameOf = [](int callId) {
        std::string body = Bytes({0, callId}) + std::string("Predict\0", 8) + Bytes({2, 15}) + "\"file:///a.php\"" +
                           Bytes({2}) + "42" + Bytes({0});
        return Hex(Bytes({static_cast<int>(body.size())}) + body);
    };
    // The echo peer answers with the hex of the frame it received.
    auto first = engine.Predict(u"file:///a.php", 42);
    ASSERT_TRUE(first);
    // The answer holds only hex digits, so narrowing its UTF-16 units to char loses nothing.
    EXPECT_EQ(std::string(first->begin(), first->end()), frameOf(1));
    auto second = engine.Predict(u"file:///a.php", 42);
    ASSERT_TRUE(second);
    EXPECT_EQ(std::string(second->begin(), second->end()), frameOf(2));

    // A JSON null result is no text.
    EXPECT_EQ(engine.ComposeSummary(u"file:///a.php", u"<?php echo 1;"), std::nullopt);
    // A failure reported by the engine carries the engine's text.
    try {
        // The failure text shows the arguments as the engine received them: JSON, in order, with
        // the string still quoted.
        Invoke(*client, "Fail", {u"x", 7});
        FAIL() << "no failure";
    } catch (const PipeInvokeFailedException& e) {
        EXPECT_STREQ(e.what(), "engine failed: \"x\",7");
    }
    // A call that the engine reports as failed ends only that call; the pipe stays usable.
    EXPECT_EQ(client->State(), PipeState::Connected);
}

TEST_F(PipeMethodCallsTest, RequestsOfTheEngineAreAnsweredWithMethodNotFound) {
    NodePeer peer("callback");
    auto client = Connect(peer);
    // The peer asked for "Foo" with call id 7 on connecting; it answers each
    // call with the hex of the response frame it got (null until then).
    std::string body = Bytes({1, 7, 0}) +
                       "Method 'Foo' not found in interface 'Quorvale.LanguageServer.IPC.IQuillmindClient'." +
                       Bytes({0});
    // The body has 87 bytes, so its length still fits in one byte. The outer quotes are there
    // because Invoke returns the answer as JSON.
    std::string expected = "\"" + Hex(Bytes({static_cast<int>(body.size())}) + body) + "\"";
    std::string got;
    // The response to the peer and the calls made here cross on the pipe, so the first answers may
    // still be null. Asks up to 100 times, 20 ms apart.
    for (int i = 0; i < 100 && (got = Invoke(*client, "Predict", {u"u", 1})) == "null"; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(got, expected);
}

TEST_F(PipeMethodCallsTest, TheEndOfThePipeClosesAndEndsWaitingCalls) {
    {
        NodePeer peer("close");
        auto client = Connect(peer);
        // No call is under way here, so the client has to notice the end of the pipe by its own
        // reading.
        WaitForState(*client, PipeState::Closed);
        EXPECT_EQ(FailureOf([&] {
                      Invoke(*client, "Predict", {u"u", 1});
                  }),
                  "Cannot invoke methods after the pipe has closed.");
    }
    {
        // The peer closes while a call waits with a long time-out.
        NodePeer peer("closeLater");
        auto client = Connect(peer);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FailureOf([&] {
                      Invoke(*client, "Predict", {u"u", 1}, 30s);
                  }),
                  "Cannot invoke methods after the pipe has closed.");
        // The call may wait 30 s, so returning within 5 s shows that the closing ended it and not
        // the time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(client->State(), PipeState::Closed);
    }
}

TEST_F(PipeMethodCallsTest, BadFramesFaultThePipe) {
    struct Case {
        const char* scenario;
        const char* fault;
    };
    // 2147483647 is INT32_MAX, the largest length that a varint may carry here, so it decodes well
    // and is refused for its size; an overlong number fails earlier, as malformed. The unknown id
    // belongs to no call that was ever made, which is a fault, unlike a late answer to a call that
    // has ended.
    const Case cases[] = {
        {"unknownId", "No pending call found for ID 1001. A successful response of 4 bytes."},
        {"overlongLength", "The pipe message length is malformed."},
        {"hugeLength", "The pipe message of 2147483647 bytes is too long."},
        {"unknownType", "Unrecognized message type: 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        NodePeer peer(c.scenario);
        auto client = Connect(peer);
        // Only this scenario needs a call to draw the bad frame out of the peer; the others fault
        // without one.
        if (std::string_view(c.scenario) == "unknownId") {
            // The call that drew the bad answer ends with the fault, not its time-out.
            EXPECT_EQ(FailureOf([&] {
                          Invoke(*client, "Predict", {u"u", 1});
                      }),
                      "Cannot invoke method. Pipe has faulted.");
        }
        WaitForState(*client, PipeState::Faulted);
        // The original exception is stored on the client, so it is rethrown here to read its text.
        // Waiting for the Faulted state first makes sure that it is there.
        EXPECT_EQ(FailureOf([&] { std::rethrow_exception(client->PipeFault()); }), c.fault);
        try {
            Invoke(*client, "Predict", {u"u", 1});
            FAIL() << "no failure";
        } catch (const IOException& e) {
            EXPECT_STREQ(e.what(), "Cannot invoke method. Pipe has faulted.");
            // Callers get a general message with the cause attached. Comparing the pointers shows
            // that it is the very same exception object and not a copy.
            EXPECT_EQ(e.InnerException(), client->PipeFault());
        }
    }
}

TEST_F(PipeMethodCallsTest, PredictTimesOutOnASilentPeer) {
    NodePeer peer("silent");
    auto client = Connect(peer);
    // No time-out is passed, so the proxy's default applies, which the message below shows to be
    // 300 ms.
    QuillmindServerProxy engine(*client, serializer_);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf([&] { engine.Predict(u"file:///a.php", 3); }),
              "The call of 'Predict' got no answer within 300 ms.");
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 300ms);
    // The upper bound leaves ample room for a slow machine.
    EXPECT_LT(waited, 2s);
    auto* invoker = dynamic_cast<MethodInvoker*>(client->Invoker());
    ASSERT_NE(invoker, nullptr);
    // A timed-out call must take its entry off the pending list, or each silent answer would leave
    // one behind.
    EXPECT_EQ(invoker->PendingCount(), 0u);
    // A time-out concerns the one call and does not fault the pipe.
    EXPECT_EQ(client->State(), PipeState::Connected);
}

TEST_F(PipeMethodCallsTest, CancellingEndsTheCallAndTheLateAnswerIsIgnored) {
    NodePeer peer("slow");
    auto client = Connect(peer);
    std::stop_source cancel;
    // Cancels after 50 ms, well before the 5 s time-out, so the failure can only come from the
    // token. The thread is joined before the stop source it refers to is destroyed.
    std::jthread canceller([&cancel] {
        std::this_thread::sleep_for(50ms);
        cancel.request_stop();
    });
    try {
        Invoke(*client, "Predict", {u"u", 1}, 5s, cancel.get_token());
        FAIL() << "no failure";
    } catch (const OperationCanceledException& e) {
        EXPECT_STREQ(e.what(), "Request has been canceled.");
    }
    // The entry of the cancelled call is gone before its answer comes, so the reader must
    // recognise that id as an ended call and not as an unknown one.
    EXPECT_EQ(dynamic_cast<MethodInvoker*>(client->Invoker())->PendingCount(), 0u);
    // The answer of call 1 arrives late and must not fault the pipe.
    EXPECT_EQ(Invoke(*client, "Predict", {u"u", 2}), "\"late\"");
    EXPECT_EQ(client->State(), PipeState::Connected);
}

TEST_F(PipeMethodCallsTest, LifecycleRules) {
    NodePeer peer("silent");
    // Built without a callback factory and left unconnected, which is enough to show that a call
    // is refused before anything is sent.
    PipeClientWithCallback unconnected(serializer_, peer.Path(), ".", IQuillmindClient::Interface(), {});
    EXPECT_EQ(FailureOf([&] {
                  Invoke(unconnected, "Predict", {u"u", 1});
              }),
              "Can only invoke methods after connecting the pipe.");
    EXPECT_THROW(Invoke(unconnected, "Predict", {}), PipeInvokeFailedException);

    auto client = Connect(peer);
    // One client makes one connection; a second attempt fails even though the first succeeded.
    EXPECT_EQ(FailureOf([&] { client->ConnectAsync(); }), "Can only call ConnectAsync once");
    // Disposing while the loop waits for a message closes; a second disposal is harmless.
    client->Dispose();
    // The state is checked without polling, so Dispose must have finished closing by the time it
    // returns.
    EXPECT_EQ(client->State(), PipeState::Closed);
    client->Dispose();
    // Callers see the same text whether this side or the peer closed the pipe.
    EXPECT_EQ(FailureOf([&] {
                  Invoke(*client, "Predict", {u"u", 1});
              }),
              "Cannot invoke methods after the pipe has closed.");

    // Disposing stops a connection that still waits for the pipe to appear.
    PipeClientWithCallback waiting(serializer_, peer.Path() + ".missing", ".", IQuillmindClient::Interface(), {});
    // The path never comes into being and ConnectAsync is given no limit, so only this disposal
    // can end the wait. The thread is declared after the client and therefore joined before the
    // client is destroyed.
    std::jthread disposer([&waiting] {
        std::this_thread::sleep_for(100ms);
        waiting.Dispose();
    });
    EXPECT_THROW(waiting.ConnectAsync(), OperationCanceledException);
}

TEST_F(PipeMethodCallsTest, APeerOfAnotherUserIsRefused) {
    {
        // The injected check sees the peer's user and refuses it.
        NodePeer peer("echo");
        std::optional<uid_t> seen;
        EXPECT_EQ(FailureOf([&] {
                      // Refuses although the user is the right one, which shows that the injected
                      // check decides the outcome.
                      Connect(peer, [&seen](uid_t uid) {
                          seen = uid;
                          return false;
                      });
                  }),
                  "The pipe '" + peer.Path() + "' is served by another user.");
        // The peer was started without another user, so it runs under the test's own id.
        EXPECT_EQ(seen, geteuid());
    }
    // Changing the user takes root, and the peer is started through setpriv, so both must be at
    // hand.
    if (geteuid() != 0 || std::system("setpriv --help > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "running the peer as another user needs root and setpriv";
    // The default check against a peer that really runs as "nobody".
    NodePeer peer("echo", 65534);
    // The peer's folder is open to all users, so the other user can create its socket there and
    // the refusal comes from the check. The test runs as root here, and even root does not accept
    // a peer of another user.
    EXPECT_EQ(FailureOf([&] { Connect(peer); }), "The pipe '" + peer.Path() + "' is served by another user.");
}

} // namespace
} // namespace quorvale::languageserver::ipc

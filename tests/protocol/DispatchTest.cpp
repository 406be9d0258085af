/*
 * Sends JSON messages through the fixture's server and compares the bodies it writes, byte for
 * byte where the text is fixed. The tests cover answers, errors, telemetry, option settings, the
 * watch on the editor's process and failures during registration. Bodies are read right after each
 * dispatch without waiting, which holds only for methods that finish inside `Dispatch`; the pooled
 * ones belong in tests that wait. Order is part of what is checked, since an answer and its
 * telemetry are separate bodies.
 */
#include "protocol/DispatchFixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvale::languageserver;
using namespace quorvale::languageserver::testing;

namespace {

// Method names match in any letter case, an id comes back in the form it was sent, number or
// string, and the text "4" is read as the integer 4.
TEST_F(Fixture, RequestsAnswerWithTheirIdAndLeaveNoPendingEntry) {
    EXPECT_TRUE(Dispatch(R"({"id":7,"method":"TEST/ECHO","params":{"value":3}})"));
    EXPECT_TRUE(Dispatch(R"({"id":"abc","method":"test/echo","params":{"value":"4"}})"));
    EXPECT_TRUE(Dispatch(R"({"id":8,"method":"shutdown","params":null})"));
    EXPECT_EQ(Bodies(), (std::vector<std::string>{R"({"jsonrpc":"2.0","id":7,"result":3})",
                                                  R"({"jsonrpc":"2.0","id":"abc","result":4})",
                                                  R"({"jsonrpc":"2.0","id":8,"result":null})"}));
    // Shutdown disposes the server within the dispatch, exactly once.
    EXPECT_EQ(server.disposals, 1);
    EXPECT_EQ(server.PendingRequestCount(), 0u);
}

// The six bodies are one for the rejection, two for the failing handler, one for the unreadable
// notification and two for the unreadable request.
TEST_F(Fixture, FailuresBecomeErrorsOrTelemetry) {
    EXPECT_TRUE(Dispatch(R"({"id":1,"method":"test/reject"})"));
    EXPECT_TRUE(Dispatch(R"({"id":2,"method":"test/fail"})"));
    EXPECT_TRUE(Dispatch(R"({"method":"test/note","params":{"value":"x"}})"));
    // The params could not be read, so the handler never ran, yet the dispatch still counts as
    // handled.
    EXPECT_FALSE(server.number.has_value());
    // Unreadable params of a request: answered (a client must not wait for ever).
    EXPECT_TRUE(Dispatch(R"({"id":3,"method":"test/echo","params":{"value":[1]}})"));
    std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 6u);
    EXPECT_EQ(bodies[0], R"({"jsonrpc":"2.0","id":1,"error":{"code":-32803,"message":"no rename here"}})");
    // An ordinary exception gets the general code and a prefix naming the method, and its
    // telemetry follows as the next body.
    EXPECT_EQ(bodies[1], R"({"jsonrpc":"2.0","id":2,"error":{"code":-32800,"message":)"
                         R"("Error processing the request \u0027test/fail\u0027: boom"}})");
    EXPECT_EQ(bodies[2], R"({"jsonrpc":"2.0","method":"telemetry/event","params":{"event":"exception",)"
                         R"("exception":"InvalidOperationException","message":"boom"}})");
    EXPECT_NE(bodies[3].find(R"("method":"telemetry/event")"), std::string::npos);
    EXPECT_NE(bodies[3].find(R"("data":"EchoParams")"), std::string::npos);
    // For unreadable params the order is reversed: telemetry comes first and the error answer
    // after it.
    EXPECT_NE(bodies[4].find(R"("method":"telemetry/event")"), std::string::npos);
    // Position 0 makes this a prefix check; the rest of the message is left open.
    EXPECT_EQ(bodies[5].find(R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,)"), 0u);
}

TEST_F(Fixture, UnknownMethodsAndResponses) {
    // An unknown request is answered with an error and still returns false. The same name without
    // an id returns false and writes nothing.
    EXPECT_FALSE(Dispatch(R"({"id":5,"method":"nope"})"));
    EXPECT_FALSE(Dispatch(R"({"method":"nope"})"));
    // An optional "$/" method is ignored by rule, but a request of it is still answered.
    EXPECT_TRUE(Dispatch(R"({"method":"$/setTrace"})"));
    EXPECT_TRUE(Dispatch(R"({"id":6,"method":"$/setTrace"})"));
    // A message with an id but no method is a response. It is accepted and adds no body.
    EXPECT_TRUE(Dispatch(R"({"id":4097,"result":null})"));
    EXPECT_EQ(Bodies(),
              (std::vector<std::string>{
                  R"({"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"Unhandled method nope"}})",
                  R"({"jsonrpc":"2.0","id":6,"error":{"code":-32601,"message":"Unhandled method $/setTrace"}})"}));
    EXPECT_THROW(server.ProcessRequest(nullptr), quorvale::ArgumentNullException);
}

// Option names, the trace level and feature names are all matched regardless of case, and the
// number is read from text with blanks around it: " -3 " gives -3.
TEST_F(Fixture, InitializeAppliesSettingsTraceAndProcessId) {
    EXPECT_TRUE(Dispatch(R"({"id":1,"method":"initialize","params":{"processId":0,"trace":"VERBOSE",)"
                         R"("initializationOptions":{"PHP.NUMBER":" -3 ","php.flag":"true",)"
                         R"("clientFeatures":["quorvale/loadStatus",null]},"unknown":{"x":1}}})"));
    EXPECT_EQ(server.TraceLevel(), TraceOptions::Verbose);
    EXPECT_EQ(server.number, -3);
    // The three-state option does not convert the text "true", so the flag stays empty.
    EXPECT_FALSE(server.flag.has_value());
    EXPECT_TRUE(server.HasClientFeature(u"QUORVALE/LOADSTATUS"));
    // The null entry in the feature list is kept as an empty name.
    EXPECT_TRUE(server.HasClientFeature(u""));
    std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 2u);
    // The log message is written before the answer. Only its start is compared, as the build text
    // after it may vary.
    EXPECT_EQ(bodies[0].find(R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":3,)"
                             R"("message":"Language Server Started (Build )"),
              0u);
    EXPECT_EQ(bodies[1], R"({"jsonrpc":"2.0","id":1,"result":{}})");

    // Integer option conversions; a fractional number stops the pass.
    for (const auto& [json, value] :
         std::vector<std::pair<std::string, std::optional<int32_t>>>{{"\"12\"", 12},
                                                                     {"7", 7},
                                                                     {"true", 1},
                                                                     {"false", 0},
                                                                     {"\"keep\"", -1},
                                                                     {"\"Keep\"", std::nullopt},
                                                                     {"\"1.5\"", std::nullopt},
                                                                     {"null", std::nullopt},
                                                                     {"{}", std::nullopt}}) {
        // The marker 99 separates two outcomes: an unusable value such as "1.5" in quotes calls
        // the setter with no value and clears the number, while a setter that is not called leaves
        // 99.
        server.number = 99;
        EXPECT_TRUE(Dispatch(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.number":)" +
                             json + "}}}"));
        EXPECT_EQ(server.number, value) << json;
    }
    server.number = 99;
    std::size_t before = Bodies().size();
    EXPECT_TRUE(Dispatch(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.number":1.5}}})"));
    // The unquoted 1.5 fails before the setter runs, so the marker survives.
    EXPECT_EQ(server.number, 99);
    EXPECT_EQ(Bodies().size(), before + 1); // the telemetry of the failed pass
    // Null or absent settings are accepted and leave the options as they were.
    EXPECT_TRUE(Dispatch(R"({"method":"workspace/didChangeConfiguration","params":{"settings":null}})"));
    EXPECT_TRUE(Dispatch(R"({"method":"workspace/didChangeConfiguration","params":{}})"));
    EXPECT_EQ(server.number, 99);

    // A second initialize registers the options again and fails.
    EXPECT_TRUE(Dispatch(R"({"id":2,"method":"initialize","params":{}})"));
    std::vector<std::string> after = Bodies();
    // Guards the index `size() - 2` below, which would wrap around on a shorter list.
    ASSERT_GE(after.size(), 2u);
    EXPECT_NE(after[after.size() - 2].find(
                  R"("id":2,"error":{"code":-32800,"message":"Error processing the request \u0027initialize\u0027)"),
              std::string::npos);
    EXPECT_NE(after.back().find(R"("method":"telemetry/event")"), std::string::npos);
}

// The answer has three states: empty while no process id is known, then true or false.
TEST_F(Fixture, EditorProcessWatch) {
    EXPECT_FALSE(server.ClientProcessIsRunning().has_value()); // no id yet
    pid_t child = fork();
    // The child only sleeps until it is killed. `_exit` keeps it from running the exit handlers
    // and test code it inherited from the parent.
    if (child == 0) {
        pause();
        _exit(0);
    }
    EXPECT_TRUE(Dispatch(R"({"id":1,"method":"initialize","params":{"processId":)" + std::to_string(child) + "}}"));
    EXPECT_EQ(server.ClientProcessIsRunning(), std::optional<bool>(true));
    kill(child, SIGKILL);
    // Exited but not reaped yet still counts as gone.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The kill takes effect asynchronously, so the state is polled. The check after the loop turns
    // a timeout into a failure.
    while (server.ClientProcessIsRunning() != std::optional<bool>(false) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.ClientProcessIsRunning(), std::optional<bool>(false));
    // Reaping removes the process entry, so the last check covers an id that no longer exists,
    // where the one before covered a zombie.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(server.ClientProcessIsRunning(), std::optional<bool>(false));
}

// Does not use the fixture, because the constructors themselves are expected to throw.
TEST(DispatchSetupTest, DuplicateMethodsAndMissingChannels) {
    StringInput in("");
    CaptureOutput output;
    MessageStreamWriter writer(&output);
    MessageStreamReader reader(&in, writer, false);
    EXPECT_THROW(TestServer(nullptr, &writer), quorvale::ArgumentNullException);
    EXPECT_THROW(TestServer(&reader, nullptr), quorvale::ArgumentNullException);
    // Registers the common methods first, so the handler added after them is the duplicate. "EXIT"
    // collides with the common exit method because names ignore case, and the exception leaves
    // through the constructor.
    struct Twice final : CommonLanguageServer {
        Twice(MessageStreamReader* r, MessageStreamWriter* w) : CommonLanguageServer(r, w) { RegisterMethods(); }
        void Dispose() override {}
        void RegisterMethods() override {
            RegisterCommonLanguageServerMethods();
            AddMethod(MethodDescriptor::CreateNotificationHandler<ReadInstance, RawJson>(
                *this, u"EXIT", [](const RawJson&, std::stop_token) {}));
        }
        void OnInitialized(std::stop_token) override {}
        InitializeResult Initialize(const InitializeParams&) override { return {}; }
    };
    EXPECT_THROW(Twice(&reader, &writer), quorvale::ArgumentException);
}

} // namespace

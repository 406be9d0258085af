// Code-lens, inlay-hint and code-action requests pause before their handlers
// start, so that a burst of edits is answered once. The pause holds no pool
// thread: more pausing requests than the pool has threads leave it free for a
// request that needs no pause, and a cancellation ends each pause with the
// cancelled answer.
#include "ServerFixture.h"
#include "support/ThreadPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::languageserver {
namespace {

using testing::ServerFixture;

const std::string Uri = "file:///w/src/paused.php";
const std::string Range = R"("range":{"start":{"line":0,"character":0},"end":{"line":3,"character":0}})";

std::string Cancelled(int id) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"error":{"code":-32800,"message":"Request has been canceled."}})";
}

// The answers written so far, by request id.
std::map<int, std::vector<std::string>> AnswersById(const ServerFixture& s) {
    std::map<int, std::vector<std::string>> answers;
    const std::string key = R"("id":)";
    for (const std::string& body : s.output.Bodies()) {
        if (body.find(R"("method")") != std::string::npos)
            continue;
        const std::size_t at = body.find(key);
        if (at != std::string::npos)
            answers[std::stoi(body.substr(at + key.size()))].push_back(body);
    }
    return answers;
}

// Waits until `done` holds of the answers. A pool that no request leaves
// would never answer: the guard turns that hang into a failure instead of
// holding the run.
template <class Done>
bool WaitForAnswers(const ServerFixture& s, Done done) {
    for (auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
         std::chrono::steady_clock::now() < guard;) {
        if (done(AnswersById(s)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done(AnswersById(s));
}

TEST(RequestPauseConcurrencyTest, PausingRequestsLeaveThePoolToOthersAndEndWhenCancelled) {
    ServerOptions options = ServerFixture::MakeOptions();
    // Pauses only a cancellation ends: what the test orders does not depend
    // on how long anything takes.
    constexpr int32_t Forever = 24 * 60 * 60 * 1000;
    options.CodeLensPauseMilliseconds = Forever;
    options.InlayHintPauseMilliseconds = Forever;
    options.CodeActionPauseMilliseconds = Forever;
    ServerFixture s(std::move(options));
    s.Initialize(
        R"({"capabilities":{},"rootUri":"file:///w","initializationOptions":{"clientFeatures":["quorvale/peekLocations"]}})");
    s.Send(R"({"method":"initialized","params":{}})");
    ASSERT_TRUE(s.server.CodeLensEnabled());
    s.Open(Uri, "<?php\nfunction f(int $a) { return new Foo($a); }\nf(1);\n");
    s.DrainQueues();

    const std::string document = R"("textDocument":{"uri":")" + Uri + R"("})";
    const std::string pausing[] = {
        R"("method":"textDocument/codeLens","params":{)" + document + "}",
        R"("method":"textDocument/inlayHint","params":{)" + document + "," + Range + "}",
        R"("method":"textDocument/codeAction","params":{)" + document + "," + Range +
            R"(,"context":{"diagnostics":[]}})",
    };
    // Twice as many of each kind as the pool has threads: were each pause
    // to hold a thread, nothing else would run until they end.
    const int perKind = 2 * static_cast<int>(quorvale::languageserver::jsonrpc::ThreadPool::Shared().ThreadCount());
    std::vector<int> paused;
    for (int i = 0; i < perKind; ++i)
        for (const std::string& request : pausing) {
            paused.push_back(100 + static_cast<int>(paused.size()));
            s.Send(R"({"id":)" + std::to_string(paused.back()) + "," + request + "}");
        }

    // A pool request with no pause is answered while all of them still wait.
    static constexpr int Plain = 7;
    s.Send(R"({"id":7,"method":"quorvale/importClassCheck","params":{"document":{"uri":")" + Uri + R"("},)" + Range +
           "}}");
    const bool plainAnswered = WaitForAnswers(s, [](const auto& answers) { return answers.contains(Plain); });
    const auto early = AnswersById(s);

    // A cancellation ends each pause with the cancelled answer, once.
    for (int id : paused)
        s.Send(R"({"method":"$/cancelRequest","params":{"id":)" + std::to_string(id) + "}}");
    const bool allAnswered = WaitForAnswers(s, [&](const auto& answers) {
        for (int id : paused)
            if (!answers.contains(id))
                return false;
        return true;
    });
    // The pool's tasks are done with the server before it goes.
    while (allAnswered && s.server.PendingRequestCount() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    EXPECT_TRUE(plainAnswered) << "a request with no pause waited for the paused ones";
    EXPECT_EQ(early.count(Plain), 1u);
    if (early.contains(Plain)) {
        EXPECT_EQ(early.at(Plain), std::vector<std::string>{R"({"jsonrpc":"2.0","id":7,"result":["Foo"]})"});
    }
    for (int id : paused)
        EXPECT_FALSE(early.contains(id)) << "request " << id << " was answered in its pause";
    ASSERT_TRUE(allAnswered);
    const auto answers = AnswersById(s);
    for (int id : paused)
        EXPECT_EQ(answers.at(id), std::vector<std::string>{Cancelled(id)}) << id;
}

} // namespace
} // namespace quorvale::php::languageserver

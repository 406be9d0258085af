#include "jsonrpc/HeldPool.h"
#include "protocol/DispatchFixture.h"

#include <map>
#include <random>
#include <regex>

using namespace quorvale::languageserver;
using namespace quorvale::languageserver::testing;

namespace {

std::string Cancelled(int id) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"error":{"code":-32800,"message":"Request has been canceled."}})";
}

void WaitForNoPending(const TestServer& server) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.PendingRequestCount() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(Fixture, RequestCancelledBeforeItStartsIsAnsweredCancelledAndNeverRuns) {
    // Every worker of the pool is held, so the request waits in the queue
    // while its cancellation arrives.
    HeldPool pool;
    EXPECT_TRUE(Dispatch(R"({"id":9,"method":"test/slow","params":{"value":0}})"));
    EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":9}})"));
    pool.Release();
    WaitForBodies(1);
    WaitForNoPending(server);
    EXPECT_EQ(Bodies(), std::vector<std::string>{Cancelled(9)});
    EXPECT_EQ(server.slowRuns, 0);
    EXPECT_EQ(server.PendingRequestCount(), 0u);
}

TEST_F(Fixture, RequestCancelledWhileItRunsIsAnsweredCancelledOnce) {
    EXPECT_TRUE(Dispatch(R"({"id":9,"method":"test/slow","params":{"value":0}})"));
    while (!server.slowStarted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(server.PendingRequestCount(), 1u);
    EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":"9"}})")); // a string: no effect
    EXPECT_EQ(server.PendingRequestCount(), 1u);
    EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":9}})"));
    WaitForNoPending(server);
    EXPECT_EQ(server.PendingRequestCount(), 0u);
    EXPECT_EQ(Bodies(), std::vector<std::string>{Cancelled(9)});
    EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":9}})")); // finished: nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Bodies().size(), 1u);
}

TEST_F(Fixture, HandlerThatReturnsAfterTheStopIsAnsweredCancelled) {
    // The handler ignores its token and returns a value: the stop came first,
    // so the value may be cut short and is not the answer.
    EXPECT_TRUE(Dispatch(R"({"id":4,"method":"test/gated","params":{"value":4}})"));
    while (!server.gateEntered)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":4}})"));
    server.gateOpen = true;
    WaitForBodies(1);
    WaitForNoPending(server);
    EXPECT_EQ(Bodies(), std::vector<std::string>{Cancelled(4)});
}

TEST_F(Fixture, RequestThatFinishedFirstKeepsItsResult) {
    server.gateOpen = true;
    EXPECT_TRUE(Dispatch(R"({"id":5,"method":"test/gated","params":{"value":5}})"));
    WaitForBodies(1);
    WaitForNoPending(server);
    EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":5}})"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Bodies(), std::vector<std::string>{R"({"jsonrpc":"2.0","id":5,"result":5})"});
}

TEST_F(Fixture, ReusedIdKeepsTheLaterRequestsSource) {
    // The first request of id 9 finishes after a second one reused the id:
    // the second must stay cancellable.
    EXPECT_TRUE(Dispatch(R"({"id":9,"method":"test/slow","params":{"value":50}})"));
    EXPECT_TRUE(Dispatch(R"({"id":9,"method":"test/slow","params":{"value":0}})"));
    WaitForBodies(1);
    ASSERT_EQ(Bodies(), std::vector<std::string>{R"({"jsonrpc":"2.0","id":9,"result":50})"});
    EXPECT_EQ(server.PendingRequestCount(), 1u);
    EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":9}})"));
    WaitForNoPending(server);
    EXPECT_EQ(server.PendingRequestCount(), 0u);
    WaitForBodies(2);
    EXPECT_EQ(Bodies(), (std::vector<std::string>{R"({"jsonrpc":"2.0","id":9,"result":50})", Cancelled(9)}));
}

TEST_F(Fixture, CancellationsAtRandomMomentsLeaveEveryRequestAnsweredOnce) {
    // Requests of random length, cancelled at random moments (before they
    // start, while they run, after they finished) or not at all. Each gets
    // one answer: its full result, or the cancellation; never a result cut
    // short by the stop.
    constexpr int count = 400;
    std::mt19937 random(79);
    std::map<int, int> values;
    std::vector<int> cancelled;
    for (int id = 1; id <= count; ++id) {
        int value = static_cast<int>(random() % 60);
        values[id] = value;
        EXPECT_TRUE(Dispatch(R"({"id":)" + std::to_string(id) + R"(,"method":"test/work","params":{"value":)" +
                             std::to_string(value) + "}}"));
        if (random() % 2 == 0) {
            int target = id - static_cast<int>(random() % std::min(id, 8));
            cancelled.push_back(target);
            EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":)" + std::to_string(target) + "}}"));
        }
        if (random() % 4 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
    }
    WaitForBodies(count);
    WaitForNoPending(server);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a second answer would show now

    std::map<int, std::vector<std::string>> answers;
    static const std::regex shape(R"re(\{"jsonrpc":"2\.0","id":(\d+),(.*)\})re");
    for (const std::string& body : Bodies()) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(body, match, shape)) << body;
        answers[std::stoi(match[1])].push_back(match[2]);
    }
    int answeredCancelled = 0;
    for (const auto& [id, value] : values) {
        ASSERT_EQ(answers[id].size(), 1u) << "id " << id;
        const std::string& answer = answers[id].front();
        bool wasCancelled = std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end();
        if (answer == R"("error":{"code":-32800,"message":"Request has been canceled."})") {
            EXPECT_TRUE(wasCancelled) << "id " << id;
            ++answeredCancelled;
        } else {
            EXPECT_EQ(answer, R"("result":)" + std::to_string(value)) << "id " << id;
        }
    }
    EXPECT_EQ(answers.size(), values.size());
    EXPECT_EQ(server.PendingRequestCount(), 0u);
    // The random moments must reach the running requests, not only the finished ones.
    EXPECT_GT(answeredCancelled, 0);
}

} // namespace

#include "protocol/DispatchFixture.h"

using namespace quorvale::languageserver;
using namespace quorvale::languageserver::testing;

namespace {

TEST_F(Fixture, CancelledThreadPoolRequestGetsNoResponse) {
    EXPECT_TRUE(Dispatch(R"({"id":9,"method":"test/slow","params":{"value":0}})"));
    while (!server.slowStarted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(server.PendingRequestCount(), 1u);
    EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":"9"}})")); // a string: no effect
    EXPECT_EQ(server.PendingRequestCount(), 1u);
    EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":9}})"));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.PendingRequestCount() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(server.PendingRequestCount(), 0u);
    EXPECT_EQ(Bodies(), std::vector<std::string>{});
    EXPECT_TRUE(Dispatch(R"({"method":"$/cancelRequest","params":{"id":9}})")); // finished: nothing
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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (server.PendingRequestCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(server.PendingRequestCount(), 0u);
    EXPECT_EQ(Bodies().size(), 1u);
}

} // namespace

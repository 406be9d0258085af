// The remote stub cache check against a tiny HTTP server on the loopback interface.
#include "library/stubs/RemoteStubCacheApi.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php::library;
using namespace std::chrono_literals;

namespace {

// Answers every connection with one canned response, after an optional delay, and records the
// requests it read.
class LoopbackServer {
public:
    LoopbackServer(std::string response, std::chrono::milliseconds delay = 0ms)
        : response_(std::move(response)), delay_(delay) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback socket";
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        ::close(listener_);
    }

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Connections() const { return connections_.load(); }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        for (;;) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return;
                continue;
            }
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++connections_;
            std::string request = ReadRequest(client);
            {
                std::unique_lock lock(mutex_);
                requests_.push_back(request);
                if (wake_.wait_for(lock, delay_, [this] { return stopping_; })) {
                    ::close(client);
                    return;
                }
            }
            for (size_t sent = 0; sent < response_.size();) {
                ssize_t n = ::send(client, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::close(client);
        }
    }

    // Headers, then as many body bytes as Content-Length says.
    static std::string ReadRequest(int client) {
        std::string request;
        char buffer[4096];
        size_t expected = std::string::npos;
        while (request.size() < expected) {
            pollfd ready{client, POLLIN, 0};
            if (::poll(&ready, 1, 2000) <= 0)
                break;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
            size_t end = request.find("\r\n\r\n");
            if (end != std::string::npos && expected == std::string::npos) {
                size_t header = request.find("Content-Length: ");
                size_t length = header == std::string::npos ? 0 : std::stoul(request.substr(header + 16));
                expected = end + 4 + length;
            }
        }
        return request;
    }

    std::string response_;
    std::chrono::milliseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<std::string> requests_;
    std::atomic<int> connections_{0};
};

std::string Http(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

const std::vector<StubId> kIds{{u"acme/tools", u"1.2.0"}, {u"acme/empty", std::nullopt}};

std::optional<std::vector<StubId>> Check(const std::string& address) {
    return RemoteStubCacheApi(address).CheckAsync(u"packages", kIds, {}).get();
}

} // namespace

TEST(StubRemoteCheckTest, PostsTheIdsAndReadsTheAnswer) {
    LoopbackServer server(Http("200 OK", R"([{"name":"acme/tools","version":"1.2.0"},])"));
    auto answer = Check(server.Address());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::vector<StubId>{kIds[0]});
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_EQ(request.rfind("POST /cache/packages/check HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nContent-Type: application/json"), std::string::npos) << request;
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4),
              R"([{"name":"acme/tools","version":"1.2.0"},{"name":"acme/empty"}])");
}

TEST(StubRemoteCheckTest, FailuresGiveAnEmptyListAndNullNothing) {
    struct Case {
        const char* what;
        std::string response;
        bool empty; // else nothing
    };
    const Case cases[] = {
        {"status 500", Http("500 Internal Server Error", R"([{"name":"x"}])"), true},
        {"empty array", Http("200 OK", "[]"), true},
        {"empty body", Http("200 OK", ""), true},
        {"garbage", Http("200 OK", "<html>no</html>"), true},
        {"object", Http("200 OK", R"({"name":"x"})"), true},
        {"10 MiB", Http("200 OK", "[" + std::string(10 << 20, ' ') + "]"), true},
        {"10 MiB without a length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n[" + std::string(10 << 20, ' ') + "]",
         true},
        {"not HTTP", "garbage\r\n\r\n", true},
        {"null", Http("200 OK", "null"), false},
    };
    for (const Case& c : cases) {
        LoopbackServer server(c.response);
        auto answer = Check(server.Address());
        if (c.empty) {
            ASSERT_TRUE(answer) << c.what;
            EXPECT_TRUE(answer->empty()) << c.what;
        } else {
            EXPECT_FALSE(answer) << c.what;
        }
    }
}

TEST(StubRemoteCheckTest, RedirectsAreNotFollowed) {
    LoopbackServer target(Http("200 OK", R"([{"name":"acme/tools"}])"));
    LoopbackServer server("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target.Address() +
                          "/cache/packages/check\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    auto answer = Check(server.Address());
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
    EXPECT_EQ(target.Connections(), 0);
}

// The service would answer after a minute (its wait ends with the test):
// an empty answer shows the check gave up, and not before its three seconds.
// No upper bound on the time: a loaded machine only makes it later.
TEST(StubRemoteCheckTest, ASlowServiceIsGivenUpAfterThreeSeconds) {
    LoopbackServer server(Http("200 OK", R"([{"name":"acme/tools"}])"), 60000ms);
    auto start = std::chrono::steady_clock::now();
    auto answer = Check(server.Address());
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
    EXPECT_GE(elapsed, 2900ms);
}

TEST(StubRemoteCheckTest, CancellationEndsTheCheck) {
    LoopbackServer server(Http("200 OK", R"([{"name":"acme/tools"}])"), 4000ms);
    std::stop_source stop;
    auto start = std::chrono::steady_clock::now();
    auto pending = RemoteStubCacheApi(server.Address()).CheckAsync(u"packages", kIds, stop.get_token());
    std::this_thread::sleep_for(100ms);
    stop.request_stop();
    auto answer = pending.get();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

TEST(StubRemoteCheckTest, WithoutAnAddressNothingIsSent) {
    LoopbackServer server(Http("200 OK", R"([{"name":"acme/tools"}])"));
    EXPECT_TRUE(RemoteStubCacheApi::BaseAddress().empty());
    auto shared = RemoteStubCacheApi::Instance().CheckAsync(u"packages", kIds, {}).get();
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->empty());
    // Only http and https are spoken.
    const std::vector<std::string> refused{"", "ftp://127.0.0.1:1", "file:///etc/passwd",
                                           "127.0.0.1:" + server.Address().substr(17)};
    for (const std::string& address : refused) {
        auto answer = Check(address);
        ASSERT_TRUE(answer) << address;
        EXPECT_TRUE(answer->empty()) << address;
    }
    EXPECT_EQ(server.Connections(), 0);
}

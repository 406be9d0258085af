// The remote stub-cache check of an indexing job, against an HTTP service on
// the loopback interface: when it is asked, with what, and what a null
// answer does.
#include "ComposerPackagesSupport.h"
#include "TempFolder.h"

#include "library/stubs/PackageStubCache.h"
#include "library/stubs/RemoteStubCacheApi.h"
#include "project/composer/ComposerReferencesSetup.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

using namespace quorvale::php;
using namespace std::chrono_literals;
using nodes::project::ComposerReferencesSetup;
using nodes::project::testing::Indexing;
using nodes::project::testing::U16;
namespace fs = std::filesystem;

namespace {

/// Serves one JSON answer per request, made by `answer` from the request's body.
class StubService {
public:
    // The port is left at zero, so the kernel picks a free one and `getsockname` reads it back for
    // `Address()`. Tests can thus run side by side without agreeing on a port number.
    explicit StubService(std::function<std::string(const std::string&)> answer) : answer_(std::move(answer)) {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Listening starts before the constructor returns, so a client that connects before the
        // thread first polls waits in the backlog and is not refused.
        EXPECT_EQ(::listen(socket_, 4), 0);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        // The thread starts last because `Run` reads `socket_` without a lock; the descriptor has
        // to be in place by then.
        server_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
    // The join comes before the close, so `Run` does not poll or accept on a descriptor that is
    // already closed. An idle service stops within one 20 ms poll; a request in progress is
    // finished first.
    ~StubService() {
        server_.request_stop();
        server_.join();
        ::close(socket_);
    }

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Hands out a copy taken under the lock, since the server thread may append while a test looks
    // at the list.
    std::vector<std::string> Bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

private:
    void Run(std::stop_token stop) {
        while (!stop.stop_requested()) {
            // `accept4` alone would block until a client came and the stop request would go
            // unseen. The 20 ms timeout brings the loop back to its condition.
            pollfd waiting{socket_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const std::string body = Body(client);
            {
                // The body is recorded before the answer goes out, so a client that has its answer
                // will also find its request in `Bodies()`. The lock ends before `answer_` runs,
                // which may take its time or call into other code.
                std::lock_guard lock(mutex_);
                bodies_.push_back(body);
            }
            const std::string json = answer_(body);
            const std::string response =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(json.size()) +
                "\r\nConnection: close\r\n\r\n" + json;
            ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    // Reads until the headers and the announced length are in. With the blank line at offset 120
    // and a length of 76, it stops at 120 + 4 + 76 = 200 bytes. Two seconds of silence or a closed
    // connection end it early, with whatever body has come, or an empty string if the headers were
    // not complete.
    static std::string Body(int client) {
        std::string data;
        std::size_t headerEnd = std::string::npos, length = 0;
        char chunk[2048];
        while (headerEnd == std::string::npos || data.size() < headerEnd + 4 + length) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0)
                break;
            const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            data.append(chunk, static_cast<std::size_t>(n));
            // The search runs over all the data so far, not the last chunk, because the blank line
            // may be split between two reads. Once found, it is not searched for again.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                const std::size_t field = data.find("Content-Length: ");
                // 16 is the length of "Content-Length: ". A missing field gives `npos`, which is
                // not below `headerEnd`, so the length becomes 0 and the headers alone complete
                // the request.
                length = field < headerEnd ? std::stoul(data.substr(field + 16)) : 0;
            }
        }
        return headerEnd == std::string::npos ? std::string() : data.substr(headerEnd + 4);
    }

    std::function<std::string(const std::string&)> answer_;
    int socket_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> bodies_;
    std::jthread server_;
};

class ComposerPackageRemoteCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache lies in the test's own temporary folder, so it starts out empty and the first
        // run finds no package stored.
        timings_.emplace(folder_.Path() / "cache", 0ms);
        root_ = folder_.Path() / "ws";
        folder_.Write("ws/composer.json", "{}");
        for (const char* name : {"acme/one", "acme/two", "acme/dev"})
            folder_.Write(std::string("ws/vendor/") + name + "/A.php", "<?php class Unused {}");
        // The dev-main package stands between the two numbered ones, so a request for just one and
        // two shows both that it was left out and that the order was kept.
        folder_.Write("ws/vendor/composer/installed.json",
                      R"({"packages":[{"name":"acme/one","version":"1.0.0","install-path":"../acme/one"},)"
                      R"({"name":"acme/dev","version":"dev-main","install-path":"../acme/dev"},)"
                      R"({"name":"acme/two","version":"2.0.0","install-path":"../acme/two"}]})");
    }
    void TearDown() override {
        // The base address is a static setting that outlives the fixture; left set, it would point
        // later tests at a service that is gone.
        library::RemoteStubCacheApi::SetBaseAddress("");
        timings_.reset();
    }

    // Opens the workspace, waits for the indexing and closes it again, so a second call is a fresh
    // start over the same files and cache.
    void Index() const {
        Indexing indexing(root_);
        indexing.Wait();
    }

    quorvale::testing::TempFolder folder_;
    std::optional<nodes::project::testing::ShortTimings> timings_;
    fs::path root_;
};

} // namespace

TEST_F(ComposerPackageRemoteCheckTest, AskedOnceForTheMissingCacheablePackagesInOrder) {
    StubService service([](const std::string&) { return std::string("[]"); });
    library::RemoteStubCacheApi::SetBaseAddress(service.Address());
    ComposerReferencesSetup::SetOnlineCacheEnabled(true);
    Index();
    // An assertion and not an expectation, since the next line indexes the first body.
    ASSERT_EQ(service.Bodies().size(), 1u);
    EXPECT_EQ(service.Bodies()[0], R"([{"name":"acme/one","version":"1.0.0"},{"name":"acme/two","version":"2.0.0"}])");

    // Stored by now: nothing is missing, so nothing is asked.
    Index();
    EXPECT_EQ(service.Bodies().size(), 1u);
}

TEST_F(ComposerPackageRemoteCheckTest, ANullAnswerReadsTheLocalCacheOnceMore) {
    // While the service "answers", a stub for acme/two arrives in the local cache.
    StubService service([](const std::string&) {
        // This runs on the service's thread before the answer is sent, so the stub is already
        // stored when the job reads the null.
        library::PackageStubCache::Instance().TryCacheStub(
            library::StubId{u"acme/two", u"2.0.0"}, std::string_view(R"({"nodes_v":16,"t":[{"n":"FromService"}]})"));
        return std::string("null");
    });
    library::RemoteStubCacheApi::SetBaseAddress(service.Address());
    ComposerReferencesSetup::SetOnlineCacheEnabled(true);
    Indexing indexing(root_);
    indexing.Wait();
    EXPECT_EQ(service.Bodies().size(), 1u);
    // Just acme/two can come from the cache, as nothing stored a stub for acme/one. The class
    // FromService stands in no source file, so finding it proves that the stub was loaded.
    EXPECT_TRUE(indexing.Log().Has("I Loaded 1 package(s) from cache in "));
    EXPECT_TRUE(indexing.Finds(u"FromService"));
}

TEST_F(ComposerPackageRemoteCheckTest, NeverAskedWithTheSwitchOffOrWithoutAnAddress) {
    StubService service([](const std::string&) { return std::string("[]"); });
    library::RemoteStubCacheApi::SetBaseAddress(service.Address());
    ComposerReferencesSetup::SetOnlineCacheEnabled(false);
    Index();
    // The first run may have filled the cache. Without clearing it the second run would have
    // nothing missing, and its silence would say nothing about the empty address.
    fs::remove_all(folder_.Path() / "cache");
    library::RemoteStubCacheApi::SetBaseAddress("");
    ComposerReferencesSetup::SetOnlineCacheEnabled(true);
    Index();
    EXPECT_TRUE(service.Bodies().empty());
}

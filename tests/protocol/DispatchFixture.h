// A small server with one method of each wrapper kind over in-memory streams.
#pragma once

#include "jsonrpc/ChannelStreams.h"
#include "protocol/CommonLanguageServer.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorvale::languageserver::testing {

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::jsonrpc::testing;
using quorvale::languageserver::protocol::InitializeParams;
using quorvale::languageserver::protocol::InitializeResult;

// The test methods below share this one-member payload. What `value` does depends on the handler:
// an answer to echo, a sleep in milliseconds or a number of steps.
struct EchoParams {
    int32_t value = 0;
    static constexpr auto JsonMembers() { return std::tuple{Member("value", &EchoParams::value)}; }
};

class TestServer final : public CommonLanguageServer {
public:
    // Registration runs in this constructor because a virtual call made from the base constructor
    // would not reach the override here.
    TestServer(MessageStreamReader* reader, MessageStreamWriter* writer) : CommonLanguageServer(reader, writer) {
        RegisterMethods();
    }
    void Dispose() override { ++disposals; }

    int disposals = 0;
    // Written both by the "test/note" handler and by the "php.number" option, so a test must know
    // which of the two it triggered.
    std::optional<int32_t> number;
    std::optional<bool> flag;
    // Atomic because the handler sets it on a worker thread while the test polls it. Nothing
    // resets it, so it marks the first run only.
    std::atomic<bool> slowStarted{false};
    // Counted on entry to the handler, so zero proves that a request cancelled in the queue never
    // ran.
    std::atomic<int> slowRuns{0};
    // "test/gated" runs until the test opens the gate, whatever its token says.
    std::atomic<bool> gateEntered{false};
    // Starts closed and is never closed again. Opened before the dispatch, it lets the handler
    // return at once.
    std::atomic<bool> gateOpen{false};

protected:
    // Methods added through `AddMethod` have written their output by the time `Dispatch` returns,
    // and tests read it directly. Those added through `RegisterAsyncRequest` run on the pool, so
    // tests must wait for their bodies.
    void RegisterMethods() override {
        AddMethod(MethodDescriptor::CreateRequestHandler<ReadInstance, WriteInstance, EchoParams, int32_t>(
            *this, u"test/echo", [](const EchoParams& p, std::stop_token) { return p.value; }));
        AddMethod(MethodDescriptor::CreateRequestHandler<ReadInstance, WriteInstance, EchoParams, int32_t>(
            *this, u"test/reject", [](const EchoParams&, std::stop_token) -> int32_t {
                helpers::ErrorResponseException e("no rename here");
                // This code and the bare message reach the client unchanged, unlike those of other
                // exceptions, which are wrapped as for "test/fail".
                e.ErrorCode = -32803;
                throw e;
            }));
        AddMethod(MethodDescriptor::CreateRequestHandler<ReadInstance, WriteInstance, EchoParams, int32_t>(
            *this, u"test/fail",
            [](const EchoParams&, std::stop_token) -> int32_t { throw quorvale::InvalidOperationException("boom"); }));
        AddMethod(MethodDescriptor::CreateNotificationHandler<ReadInstance, EchoParams>(
            *this, u"test/note", [this](const EchoParams& p, std::stop_token) { number = p.value; }));
        // Two modes: a positive `value` sleeps that many milliseconds and returns it, so 50
        // answers 50 even after a stop; zero waits to be cancelled.
        RegisterAsyncRequest<ReadInstance, WriteInstance, EchoParams, int32_t>(
            u"test/slow", [this](const EchoParams& p, std::stop_token token) -> int32_t {
                slowStarted = true;
                ++slowRuns;
                auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                if (p.value > 0) {
                    // Ignores its token, as a handler that has passed the point of no return.
                    std::this_thread::sleep_for(std::chrono::milliseconds(p.value));
                    return p.value;
                }
                while (std::chrono::steady_clock::now() < deadline) {
                    if (token.stop_requested())
                        throw OperationCanceledException();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                // Reached only when no stop came within five seconds. A lost cancellation then
                // shows as a result of 0 instead of a hang.
                return p.value;
            });
        RegisterAsyncRequest<ReadInstance, WriteInstance, EchoParams, int32_t>(
            u"test/gated", [this](const EchoParams& p, std::stop_token) -> int32_t {
                gateEntered = true;
                // This loop has no deadline, so a test that sends "test/gated" must open the gate
                // or the worker never comes free.
                while (!gateOpen)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return p.value;
            });
        // Works for `value` short steps; an odd value honours its token by
        // returning what it has, an even one by throwing.
        RegisterAsyncRequest<ReadInstance, WriteInstance, EchoParams, int32_t>(
            u"test/work", [](const EchoParams& p, std::stop_token token) -> int32_t {
                for (int32_t step = 0; step < p.value; ++step) {
                    if (token.stop_requested()) {
                        // With `value` 7 and a stop seen at step 3 this returns 3, a cut-short
                        // result that must not reach the client. With `value` 8 the same stop
                        // throws.
                        if (p.value % 2 != 0)
                            return step;
                        throw OperationCanceledException();
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
                return p.value;
            });
        // These names share one table with the ones above, where a duplicate makes registration
        // throw.
        RegisterCommonLanguageServerMethods();
    }
    std::vector<OptionDescriptor> GetOptions() override {
        std::vector<OptionDescriptor> options;
        options.push_back(
            OptionDescriptor::CreateInt32(u"php.number", [this](std::optional<int32_t> v) { number = v; }));
        // An empty `v` clears the flag, so "no value" after a pass does not show that the callback
        // was skipped.
        options.push_back(OptionDescriptor::CreateThreeState(u"php.flag", [this](std::optional<bool> v) { flag = v; }));
        return options;
    }
    void OnInitialized(std::stop_token) override {}
    // The default result is what makes the answer to initialize carry an empty object.
    InitializeResult Initialize(const InitializeParams&) override { return InitializeResult{}; }
};

// Member order matters: the reader refers to the writer and the server points to both, so they are
// built first and destroyed after the server.
struct Fixture : ::testing::Test {
    StringInput in{""};
    CaptureOutput output;
    MessageStreamWriter writer{&output};
    MessageStreamReader reader{&in, writer, false};
    TestServer server{&reader, &writer};

    // Hands the message straight to the server, past the reader. The return value tells whether
    // the method was accepted, not whether its handler succeeded: a handler that throws still
    // gives true.
    bool Dispatch(const std::string& json) {
        RpcRequest request;
        EXPECT_TRUE(JsonSerializer<GeneratedSerializerOptions>::TryDeserialize(json, request)) << json;
        return server.ProcessRequest(&request);
    }
    std::vector<std::string> Bodies() { return output.Bodies(); }
    // Gives up silently after five seconds, so the caller must check the bodies itself. `count` is
    // a lower bound; more bodies may already be there.
    void WaitForBodies(std::size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Bodies().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace quorvale::languageserver::testing

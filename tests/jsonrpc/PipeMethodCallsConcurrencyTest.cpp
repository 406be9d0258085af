// Calls of the engine from many threads at once: each gets its own call id
// and its own answer, and no frame is interleaved with another.
#include "NodePipePeer.h"
#include "OracleAvailability.h"
#include "jsonrpc/ipc/IQuillmindClient.h"
#include "jsonrpc/ipc/NetJsonPipeSerializer.h"
#include "jsonrpc/ipc/PipeClientWithCallback.h"
#include "jsonrpc/ipc/QuillmindServerProxy.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace quorvale::languageserver::ipc {
namespace {

class Callback final : public IQuillmindClient {};

TEST(PipeMethodCallsConcurrencyTest, ConcurrentCallsGetDistinctIdsAndTheirOwnAnswers) {
    if (!NodeAvailable()) {
        QV_ORACLE_UNAVAILABLE("node is not installed");
    }
    NodePeer peer("echo");
    Callback callback;
    auto serializer = std::make_shared<NetJsonPipeSerializer>();
    PipeClientWithCallback client(serializer, peer.Path(), ".", IQuillmindClient::Interface(),
                                  [&callback] { return &callback; });
    ConnectWithin(client);
    QuillmindServerProxy engine(client, serializer, std::chrono::seconds(10));

    constexpr int kThreads = 8;
    constexpr int kCalls = 25;
    // The echo peer answers with the hex of the frame it got; the call id is
    // the varint after the length and the type byte, and the offset the last
    // argument, so each answer must carry its own call's offset.
    std::vector<std::vector<std::string>> answers(kThreads);
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                int32_t offset = 10 + t; // two JSON digits
                auto text = engine.Predict(u"u", offset);
                std::string hex = text ? std::string(text->begin(), text->end()) : "";
                std::string digits = std::to_string(offset);
                // ... 02 <digit bytes> 00 at the end of the frame
                char tail[9];
                std::snprintf(tail, sizeof tail, "02%02x%02x00", digits[0], digits[1]);
                answers[t].push_back(hex.size() > 8 && hex.substr(hex.size() - 8) == tail ? hex : "mismatch:" + hex);
            }
        });
    threads.clear();
    std::set<std::string> callIds;
    for (const auto& list : answers)
        for (const std::string& hex : list) {
            ASSERT_EQ(hex.rfind("mismatch:", 0), std::string::npos) << hex;
            // Length byte, type byte 00, then the call id varint.
            std::size_t at = 4;
            std::string id;
            while (true) {
                std::string byte = hex.substr(at, 2);
                id += byte;
                at += 2;
                if (std::stoi(byte, nullptr, 16) < 0x80)
                    break;
            }
            callIds.insert(id);
        }
    EXPECT_EQ(callIds.size(), static_cast<std::size_t>(kThreads * kCalls));
    EXPECT_EQ(client.State(), PipeState::Connected);
}

} // namespace
} // namespace quorvale::languageserver::ipc

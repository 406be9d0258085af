/*
 * Runs one writer from several threads, each alternating between log messages and server requests,
 * then takes the captured stream apart and rebuilds it to show that frames and request ids stay
 * intact.
 */
#include "jsonrpc/ChannelStreams.h"
#include "jsonrpc/MessageStreamWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::jsonrpc::testing;

namespace {

// Eight threads send at once: every frame arrives whole, none interleaved,
// and the server's requests all get different ids.
TEST(MessageWriterConcurrencyTest, EightSendersNeverInterleave) {
    CaptureOutput output;
    MessageStreamWriter writer(&output);
    constexpr int kThreads = 8;
    constexpr int kMessages = 200;
    // Each thread touches only its own set, so the test needs no lock here.
    std::vector<std::set<int64_t>> ids(kThreads);
    {
        // Leaving this block joins the threads, so the output is complete when read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Length and letter differ by thread, from 100 to 359 characters.
                std::u16string text(static_cast<std::size_t>(100 + t * 37), static_cast<char16_t>(u'a' + t));
                for (int i = 0; i < kMessages; ++i) {
                    if (i % 2)
                        writer.WriteMessage(text, MessageType::Log);
                    else
                        ids[t].insert(
                            writer.SendRequest<EnvelopeOptions, AnyValue>(u"workspace/inlayHint/refresh", nullptr));
                }
            });
        }
    }
    std::vector<std::string> bodies = output.Bodies();
    ASSERT_EQ(bodies.size(), static_cast<std::size_t>(kThreads * kMessages));
    std::string all;
    for (const std::string& body : bodies) {
        ASSERT_EQ(body.front(), '{');
        ASSERT_EQ(body.back(), '}');
        all += Frame(body);
    }
    // Framing the bodies again must give the same text, so a stray byte between frames would show.
    EXPECT_EQ(all, output.Text());
    std::set<int64_t> unique;
    for (const auto& set : ids)
        unique.insert(set.begin(), set.end());
    // Half of the 1600 messages are requests, which makes 800 ids.
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kMessages / 2));
    EXPECT_EQ(*unique.begin(), 4097);
}

} // namespace

/*
 * Lets four threads add strings to one builder and read each back at once, then checks after
 * joining them that the built pool still answers every recorded handle.
 */
#include "text/PackedStringPool.h"

#include <gtest/gtest.h>

#include <thread>

using quorvale::text::compression::PackedStringPool;

namespace {

TEST(PackedStringPoolConcurrencyTest, ConcurrentAddsAndReadsKeepEveryString) {
    PackedStringPool::CharSeparatedPoolBuilder builder;
    constexpr int kThreads = 4, kPerThread = 500;
    // Sized before the threads start, and each thread appends to its own inner list, so recording
    // the results needs no lock.
    std::vector<std::vector<std::pair<int32_t, std::u16string>>> added(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The threads share all words but the "t" one, and i % 26 makes each of them add
                // its 26 strings over and over.
                std::u16string s = u"file:///src/t" + std::u16string(1, static_cast<char16_t>(u'0' + t)) + u"/f" +
                                   std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u".php";
                int32_t h = builder.AddString(s);
                std::u16string back;
                if (!builder.TryGetString(h, back) || back != s)
                    ADD_FAILURE() << "read back failed";
                added[t].emplace_back(h, back);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    auto built = builder.Build();
    for (const auto& list : added)
        for (const auto& [h, s] : list) {
            std::u16string text;
            EXPECT_TRUE(built->TryGetString(h, text));
            EXPECT_EQ(text, s);
        }
}

} // namespace

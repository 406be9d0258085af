#include "library/manual/ManualProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorvale::php::manual;

// Books are read in parallel by the library provider: each call has its own streams and parser,
// and the shared strict context may be created by whichever thread comes first.
TEST(ManualProviderConcurrencyTest, ThreadsReadTheSameBooksAtOnce) {
    std::vector<std::u16string> names;
    for (const auto& name : ManualProvider::GetBookNames())
        names.push_back(name);
    auto expected = ManualProvider::GetManual(u"spl");
    ASSERT_TRUE(expected);

    std::atomic<int> mismatches{0};
    std::atomic<size_t> books{0};
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&, t] {
                for (size_t i = t; i < names.size() + t; ++i) {
                    const auto& name = names[i % names.size()];
                    auto content = ManualProvider::GetManual(name);
                    books.fetch_add(1, std::memory_order_relaxed);
                    if (name == u"spl" && !(content == expected))
                        mismatches.fetch_add(1, std::memory_order_relaxed);
                }
            });
        }
    }
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(books.load(), names.size() * 6);
}

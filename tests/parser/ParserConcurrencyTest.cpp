// The shared tables are built once, whichever thread asks first, and then read by parsers on many threads.
#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quorvale::php::syntax::testing {
namespace {

// Eight threads wait on one flag and then parse at the same time, so their first requests for the
// shared tables can overlap. Each thread alternates a valid and a broken source, and the main
// thread compares the totals once all have joined.
TEST(ParserConcurrencyTest, ParsersOnManyThreadsShareTheTables) {
    std::atomic<bool> go{false};
    std::atomic<int32_t> accepted{0}, rejected{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            for (int i = 0; i < 20; ++i) {
                std::u16string source =
                    (i + t) % 2 ? u"<?php class A { function f($x) { return $x ?? 1; } }" : u"<?php $a = ;";
                if (RecognizePhp(source, LanguageFeatures::PhpLevel82).Accepted)
                    accepted.fetch_add(1);
                else
                    rejected.fetch_add(1);
            }
        });
    }
    go.store(true, std::memory_order_release);
    for (auto& thread : threads)
        thread.join();
    // (i + t) % 2 is 1 in ten of a thread's twenty rounds, whatever t is, so 8 * 10 = 80.
    EXPECT_EQ(accepted.load(), 80);
    EXPECT_EQ(rejected.load(), 80);
}

} // namespace
} // namespace quorvale::php::syntax::testing

// Patterns are checked on many threads at once; the cache is the only shared state.
#include "pcre/Regex.h"
#include "pcre/RegexCache.h"
#include "pcre/RegexParseException.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace rx = ferntide::library::regularexpressions;

namespace {

TEST(PcreConcurrencyTest, ParallelChecksAgreeWithASingleThreadAndKeepTheCacheBounded) {
    // More distinct patterns than the cache holds, so stores, hits and evictions interleave.
    std::vector<std::u16string> patterns;
    for (int i = 0; i < 600; ++i) {
        // Every third pattern leaves its group open, as in "/(a0/", while the others are well
        // formed. The number in each keeps all 600 distinct.
        std::string p = i % 3 == 0 ? "/(a" + std::to_string(i) + "/" : "/(?<n" + std::to_string(i) + ">x)\\d+/i";
        patterns.push_back(quorvale::text::Utf8ToUtf16(p));
    }
    auto rejected = [](const std::u16string& pattern) {
        try {
            rx::Regex regex(pattern);
            return false;
        } catch (const rx::RegexParseException&) {
            return true;
        }
    };
    // The single-threaded verdicts are complete before any thread starts and are only read
    // afterwards, so they need no lock.
    std::vector<char> expected;
    for (const auto& p : patterns)
        expected.push_back(rejected(p));

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing it.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round)
                for (size_t i = 0; i < patterns.size(); ++i) {
                    // 7 shares no factor with 600, so each round visits every pattern exactly
                    // once. The thread and round shift the start: thread 1 begins round 0 at 31,
                    // 38, 45.
                    size_t k = (i * 7 + static_cast<size_t>(t) * 31 + static_cast<size_t>(round)) % patterns.size();
                    if (rejected(patterns[k]) != static_cast<bool>(expected[k]))
                        ++mismatches;
                }
        });
    }
    // The threads hold references to these locals, so all must finish before the results are read.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_LE(rx::RegexCache::Instance().Count(), rx::RegexCache::MaxEntries);
}

} // namespace

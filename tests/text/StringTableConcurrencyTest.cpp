/*
 * Runs many threads against the string tables at once, so that lookups, evictions and releases of
 * the same texts coincide. One test crowds a few chains of the shared table; the other keeps
 * taking and giving back local tables. Threads record mismatches in an atomic counter, and the
 * main thread asserts on it after joining them all.
 */
#include "text/Hash.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php::syntax;
using quorvale::text::SharedString;

namespace {

std::u16string U(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Many texts on few shared chains, so that threads keep evicting entries
// that other threads are comparing at the same moment.
std::vector<std::u16string> CollidingTexts(int chains, int perChain) {
    std::vector<std::u16string> result;
    for (int chain = 0; chain < chains; ++chain) {
        // The seed is the candidate for i = 0, so the search below has at least one match for its
        // target.
        std::u16string seed = U("chain" + std::to_string(chain) + ".0");
        auto home = [](std::u16string_view text) {
            // Folds the hash to one of 256 homes, and must agree with the shared table's own
            // index, or the texts would spread over many chains. A hash of 0x1234 gives 0x34 ^
            // 0x12 = 0x26. The unsigned cast keeps the shift from copying a sign bit downwards.
            auto h = static_cast<uint32_t>(Hash::GetFNVHashCode(text));
            return (h ^ (h >> 8)) & 0xFF;
        };
        uint32_t target = home(seed);
        int found = 0;
        for (int i = 0; found < perChain; ++i) {
            std::u16string text = U("chain" + std::to_string(chain) + "." + std::to_string(i));
            if (home(text) == target) {
                result.push_back(text);
                ++found;
            }
        }
    }
    return result;
}

TEST(StringTableConcurrencyTest, ReadersNeverSeeAWrongOrFreedString) {
    // Forty texts per chain is well over the sixteen a chain can hold, so evictions go on
    // throughout the run.
    const auto texts = CollidingTexts(3, 40);
    constexpr int Threads = 8;
    constexpr int Iterations = 20000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // `t` is captured by value because the loop changes it while threads start; what is
        // captured by reference outlives the joins.
        threads.emplace_back([&, t] {
            auto table = StringTable::Allocate();
            std::vector<SharedString> kept;
            uint32_t seed = 2654435761u * static_cast<uint32_t>(t + 1);
            for (int i = 0; i < Iterations; ++i) {
                // Wraps modulo 2^32, so each thread repeats its own sequence from run to run.
                // Multiplier and increment are both odd, so the low bit flips at every step and
                // the two ways of adding below alternate strictly.
                seed = seed * 1664525u + 1013904223u;
                const std::u16string& text = texts[(seed >> 8) % texts.size()];
                SharedString got = (seed & 1) ? table->Add(text) : StringTable::AddShared(text);
                if (got.View() != text)
                    wrong.fetch_add(1, std::memory_order_relaxed);
                if ((seed & 0x70) == 0)
                    kept.push_back(std::move(got));
                // At 65 strings the oldest 32 are released, which leaves 33. Holds are thus
                // dropped while other threads still look up the same texts.
                if (kept.size() > 64)
                    kept.erase(kept.begin(), kept.begin() + 32);
            }
            // Strings kept across evictions by other threads stay readable.
            for (const SharedString& s : kept) {
                // Which text each kept string came from is not recorded, so it has to equal one of
                // the candidates.
                bool known = false;
                for (const auto& text : texts)
                    known = known || s.View() == text;
                if (!known)
                    wrong.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(StringTableConcurrencyTest, TablesComeAndGoFromThePool) {
    constexpr int Threads = 6;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                // The handle goes out of scope at the end of each round, so tables change hands
                // between threads 6 * 300 times.
                auto table = StringTable::Allocate();
                for (int i = 0; i < 20; ++i) {
                    // The ranges of neighbouring threads overlap: in round 0 thread 0 adds numbers
                    // 0 to 19 and thread 1 adds 7 to 26.
                    std::u16string text = U("pooled." + std::to_string((t * 7 + round + i) % 50));
                    if (table->Add(text).View() != text)
                        wrong.fetch_add(1, std::memory_order_relaxed);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace

/*
 * Lets sixteen threads ask one fresh DocBlock for its entries and summary at the same moment. All
 * must get the same first tag, by address, and the full summary.
 */
#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeVarDescTag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace quorvale::php::doccomments;
using quorvale::php::syntax::Span;

TEST(DocBlockConcurrencyTest, SixteenThreadsSeeOneResult) {
    for (int round = 0; round < 20; ++round) {
        // Each round needs a new block, since one that has been read is no longer pending and
        // offers no race.
        DocBlock block(Span(0, 10),
                       u"/**\n * A summary that every thread must see with its tags.\n * @param int $x\n * @return "
                       u"string\n */");
        constexpr int Threads = 16;
        std::vector<const CommonTag*> firsts(Threads);
        std::vector<std::u16string> summaries(Threads);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < Threads; ++i) {
            // The index is captured by value because the loop goes on changing it. Each thread
            // writes only its own slots, which are read after the joins.
            threads.emplace_back([&, i] {
                ready.fetch_add(1);
                while (ready.load() < Threads) {
                }
                firsts[i] = block.Entries();
                block.HasSummary(summaries[i]);
            });
        }
        for (auto& t : threads)
            t.join();
        ASSERT_NE(firsts[0], nullptr);
        for (int i = 0; i < Threads; ++i) {
            EXPECT_EQ(firsts[i], firsts[0]);
            EXPECT_EQ(summaries[i], u"A summary that every thread must see with its tags.");
        }
        EXPECT_NE(dynamic_cast<const ParamTag*>(firsts[0]), nullptr);
        EXPECT_FALSE(block.IsPending());
    }
}

} // namespace

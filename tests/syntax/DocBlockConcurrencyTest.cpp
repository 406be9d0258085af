/*
 * Stresses two shared structures from several threads. The first test lets sixteen threads make
 * the first reads of a fresh doc block and then compares what they got. The second lets four
 * threads look up one entry while the main thread keeps changing the same property bag. In both,
 * the closing comparisons wait until the threads are joined.
 */
#include "syntax/PHPDocBlock.h"
#include "syntax/PropertyCollectionClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorvale::php::syntax;

namespace {

TEST(DocBlockConcurrencyTest, EnsureParsedFromSixteenThreadsGivesOneResult) {
    const std::u16string text = u"/**\n * Summary line.\n *\n * @param int $x the\n *   value\n * @return void\n */";
    for (int round = 0; round < 20; ++round) {
        PHPDocBlock block(Span(40, static_cast<int32_t>(text.size())), text);
        constexpr int Threads = 16;
        // Works as a starting gate: each thread counts itself in and spins until all sixteen are
        // there, so the calls to Entries overlap as much as possible.
        std::atomic<int> ready{0};
        // Sized up front so that each thread writes its own element; growing the vectors from the
        // threads would need a lock.
        std::vector<const quorvale::php::ast::docblock::IDocEntry*> entries(Threads);
        std::vector<std::u16string> summaries(Threads);
        std::vector<std::thread> threads;
        for (int i = 0; i < Threads; ++i) {
            threads.emplace_back([&, i] {
                ready.fetch_add(1);
                while (ready.load() < Threads) {
                }
                // A reader that sees entries always sees their summary.
                const auto* first = block.Entries();
                std::u16string summary;
                bool hasSummary = block.HasSummary(summary);
                EXPECT_TRUE(hasSummary);
                entries[static_cast<std::size_t>(i)] = first;
                summaries[static_cast<std::size_t>(i)] = summary;
            });
        }
        for (auto& thread : threads)
            thread.join();
        for (int i = 0; i < Threads; ++i) {
            // Compares pointers, not texts: a second parse that built its own list would show here
            // even with equal contents.
            EXPECT_EQ(entries[static_cast<std::size_t>(i)], entries[0]);
            EXPECT_EQ(summaries[static_cast<std::size_t>(i)], u"Summary line.\r\n");
        }
        ASSERT_NE(entries[0], nullptr);
        EXPECT_EQ(entries[0]->ToString(), u"@param int $x the\r\nvalue");
        ASSERT_NE(entries[0]->Next(), nullptr);
        EXPECT_EQ(entries[0]->Next()->ToString(), u"@return void");
        EXPECT_FALSE(block.HasText());
    }
}

struct Value : PropertyObject {};
// Each N gives a distinct type and so a distinct type_index key.
template <int N>
struct Key {};
struct Node : PropertyCollectionClass {};

TEST(DocBlockConcurrencyTest, PropertyBagReadsRaceWithWritesSafely) {
    Node node;
    Value single;
    std::vector<Value> values(12);
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                PropertyObject* found = node.GetProperty(typeid(Value));
                EXPECT_TRUE(found == nullptr || found == &single);
                (void)node.GetPropertyOfType<Value>();
            }
        });
    }
    // Each round grows the bag from empty to ten entries and shrinks it to empty again. Value goes
    // in first and comes out last, so readers can find it through all the changes between.
    for (int round = 0; round < 200; ++round) {
        node.SetProperty(typeid(Value), &single);
        node.SetProperty(typeid(Key<0>), &values[0]);
        node.SetProperty(typeid(Key<1>), &values[1]);
        node.SetProperty(typeid(Key<2>), &values[2]);
        node.SetProperty(typeid(Key<3>), &values[3]);
        node.SetProperty(typeid(Key<4>), &values[4]);
        node.SetProperty(typeid(Key<5>), &values[5]);
        node.SetProperty(typeid(Key<6>), &values[6]);
        node.SetProperty(typeid(Key<7>), &values[7]);
        node.SetProperty(typeid(Key<8>), &values[8]);
        for (auto key :
             {std::type_index(typeid(Key<0>)), std::type_index(typeid(Key<1>)), std::type_index(typeid(Key<2>)),
              std::type_index(typeid(Key<3>)), std::type_index(typeid(Key<4>)), std::type_index(typeid(Key<5>)),
              std::type_index(typeid(Key<6>)), std::type_index(typeid(Key<7>)), std::type_index(typeid(Key<8>))})
            node.RemoveProperty(key);
        node.RemoveProperty(typeid(Value));
    }
    // Must come before the joins, since the readers loop until they see it.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(node.GetProperty(typeid(Value)), nullptr);
}

} // namespace

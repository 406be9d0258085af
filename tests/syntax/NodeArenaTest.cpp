#include "TreeFixture.h"

#include "syntax/ast/NodeCast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

using namespace quorvale::php::syntax;
using namespace quorvale::php::syntax::ast;
using namespace quorvale::php::syntax::testing;

namespace {

/// Records its destruction, so the order and the count can be checked.
struct Tracker {
    Tracker(std::vector<int>& log, int id) : log_(log), id_(id) {}
    ~Tracker() { log_.push_back(id_); }

private:
    std::vector<int>& log_;
    int id_;
};

/// Fills an arena with registered objects and plain arrays of many sizes,
/// checks that no two allocations overlap, then frees it and checks that every
/// destructor ran once, newest first.
void FillCheckAndFree(int objects) {
    std::vector<int> log;
    {
        NodeArena arena;
        std::vector<std::span<uint32_t>> arrays;
        for (int i = 0; i < objects; ++i) {
            arena.New<Tracker>(log, i);
            // Mostly small, some larger than the first blocks, some than any block.
            std::size_t length = i % 97 == 0 ? 40000 : i % 89 == 0 ? 3000 : 1 + i % 13;
            std::span<uint32_t> array = arena.AllocateArray<uint32_t>(length);
            for (uint32_t& value : array)
                value = static_cast<uint32_t>(i);
            arrays.push_back(array);
        }
        for (std::size_t i = 0; i < arrays.size(); ++i)
            for (uint32_t value : arrays[i])
                ASSERT_EQ(value, i);
        EXPECT_TRUE(log.empty());
    }
    ASSERT_EQ(log.size(), static_cast<std::size_t>(objects));
    for (int i = 0; i < objects; ++i)
        ASSERT_EQ(log[static_cast<std::size_t>(i)], objects - 1 - i);
}

TEST(NodeArenaTest, DestroysEveryRegisteredObjectNewestFirst) {
    // Across many registration chunks and blocks; the second and third arenas
    // of the thread reuse the blocks the first gave back.
    for (int objects : {0, 1, 127, 128, 5000, 20000, 3})
        FillCheckAndFree(objects);
}

TEST(NodeArenaTest, ArenaBuiltOnOneThreadIsFreedOnAnother) {
    std::vector<int> log;
    auto arena = std::make_unique<NodeArena>();
    std::thread([&] {
        for (int i = 0; i < 3000; ++i)
            arena->New<Tracker>(log, i);
    }).join();
    arena.reset();
    EXPECT_EQ(log.size(), 3000u);
    FillCheckAndFree(3000);
}

TEST(NodeArenaTest, BytesAllocatedCountsOnlyWhatCallersGot) {
    std::vector<int> log;
    NodeArena arena;
    for (int i = 0; i < 1000; ++i)
        arena.New<Tracker>(log, i);
    arena.CopyString(u"abc");
    EXPECT_EQ(arena.BytesAllocated(), 1000 * sizeof(Tracker) + 3 * sizeof(char16_t));
}

TEST(NodeArenaTest, GivingBackTheTailKeepsEveryObjectAndLaterAllocationsHoldLittle) {
    // Trees of several sizes: within the first block, a few blocks, a
    // dedicated block last.
    for (int objects : {10, 900, 5000}) {
        std::vector<int> log;
        {
            NodeArena arena;
            std::vector<std::span<uint32_t>> arrays;
            auto fill = [&](int from, int to) {
                for (int i = from; i < to; ++i) {
                    arena.New<Tracker>(log, i);
                    std::span<uint32_t> array = arena.AllocateArray<uint32_t>(1 + i % 7);
                    for (uint32_t& value : array)
                        value = static_cast<uint32_t>(i);
                    arrays.push_back(array);
                }
            };
            fill(0, objects);
            const std::size_t reserved = arena.BytesReserved();
            ASSERT_GE(reserved, arena.BytesAllocated());
            arena.GiveBackTail();
            if (NodeArena::GivesBackTails()) {
                // What stays is what was carved from the last block, no more.
                EXPECT_LT(arena.BytesReserved(), reserved) << objects;
                EXPECT_LT(arena.BytesReserved() - arena.BytesAllocated(), reserved - arena.BytesAllocated()) << objects;
            } else {
                EXPECT_EQ(arena.BytesReserved(), reserved) << objects;
            }
            // A few late objects take a small block, not a regular one.
            const std::size_t trimmed = arena.BytesReserved();
            fill(objects, objects + 8);
            if (NodeArena::GivesBackTails()) {
                EXPECT_LE(arena.BytesReserved() - trimmed, 1024u) << objects;
            }
            arena.GiveBackTail();
            fill(objects + 8, objects + 2000);
            for (std::size_t i = 0; i < arrays.size(); ++i)
                for (uint32_t value : arrays[i])
                    ASSERT_EQ(value, i) << objects;
            EXPECT_TRUE(log.empty());
        }
        ASSERT_EQ(log.size(), static_cast<std::size_t>(objects + 2000));
        for (std::size_t i = 0; i < log.size(); ++i)
            ASSERT_EQ(log[i], static_cast<int>(log.size() - 1 - i)) << objects;
    }
    // Arenas made after trimmed ones still get whole blocks from the thread's cache.
    FillCheckAndFree(20000);
}

TEST(NodeArenaTest, NodeCastAnswersAsTheCheckedCast) {
    TreeFixture f;
    std::vector<LangElement*> nodes = {
        f.V("a"),
        f.T("C"),
        f.B("block"),
        f.S("s"),
        BinaryEx::Create(f.arena, Span::Invalid(), Tokens::T_IS_EQUAL, f.V("a"), f.V("b")),
        f.arena.New<ParenthesisExpression>(Span(0, 3), f.V("x")),
    };
    using Check = std::function<bool(LangElement*)>;
    auto same = [](auto* memo, auto* checked) { return memo == checked; };
    std::vector<Check> checks = {
        [&](LangElement* e) { return same(NodeCast<Expression>(e), dynamic_cast<Expression*>(e)); },
        [&](LangElement* e) { return same(NodeCast<VariableUse>(e), dynamic_cast<VariableUse*>(e)); },
        [&](LangElement* e) { return same(NodeCast<DirectVarUse>(e), dynamic_cast<DirectVarUse*>(e)); },
        [&](LangElement* e) { return same(NodeCast<TypeRef>(e), dynamic_cast<TypeRef*>(e)); },
        [&](LangElement* e) { return same(NodeCast<Statement>(e), dynamic_cast<Statement*>(e)); },
        [&](LangElement* e) { return same(NodeCast<BlockStmt>(e), dynamic_cast<BlockStmt*>(e)); },
        [&](LangElement* e) { return same(NodeCast<EncapsedExpression>(e), dynamic_cast<EncapsedExpression*>(e)); },
        [&](LangElement* e) {
            const LangElement* c = e;
            return same(NodeCast<const Expression>(c), dynamic_cast<const Expression*>(c));
        },
    };
    // The first round fills the memo, the second answers from it.
    for (int round = 0; round < 2; ++round)
        for (std::size_t n = 0; n < nodes.size(); ++n)
            for (std::size_t c = 0; c < checks.size(); ++c)
                EXPECT_TRUE(checks[c](nodes[n])) << "round " << round << ", node " << n << ", check " << c;
    EXPECT_EQ(NodeCast<Expression>(static_cast<LangElement*>(nullptr)), nullptr);
}

} // namespace

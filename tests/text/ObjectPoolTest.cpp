/*
 * Checks what pooled objects look like when they are lent again, and which ones a pool keeps or
 * destroys. Ownership moves with unique_ptr: Allocate hands an object out and Free takes it back,
 * resets it and stores it if a slot is empty. The tests therefore note the raw address before the
 * move and compare it with a later Allocate to see whether the same object returned. The list,
 * stack, string builder and stream pools are shared by the whole process, so their tests use
 * element types of their own or first empty the pool.
 */
#include "text/ObjectPool.h"
#include "text/Exceptions.h"
#include "text/ListObjectPool.h"
#include "text/MemoryStreamPool.h"
#include "text/ObjectPools.h"
#include "text/StackObjectPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using quorvale::ArgumentOutOfRangeException;
using quorvale::php::syntax::ListObjectPool;
using quorvale::php::syntax::MaxRetainedBytes;
using quorvale::php::syntax::ObjectPool;
using quorvale::php::syntax::StackObjectPool;
using quorvale::text::MemoryStreamPool;

namespace {

// Counts what the factory and the reset action did, and how many exist.
struct Probe {
    int created = 0;
    int resets = 0;
    int alive = 0;
};

// Numbers itself from 1 by creation order and reports its birth and death to the probe. It holds
// the probe by reference, as does the factory in MakePool, so a probe has to be declared before
// the pool that uses it.
struct Item {
    explicit Item(Probe& probe) : probe(probe), id(++probe.created) { ++probe.alive; }
    ~Item() { --probe.alive; }
    Probe& probe;
    int id;
    int value = 0;
};

std::unique_ptr<ObjectPool<Item>> MakePool(Probe& probe, int32_t size) {
    return std::make_unique<ObjectPool<Item>>([&probe] { return std::make_unique<Item>(probe); }, size,
                                              [](Item& item) {
                                                  ++item.probe.resets;
                                                  item.value = 0;
                                              });
}

TEST(ObjectPoolTest, SizeOneKeepsTheFirstReturnAndDropsTheSecond) {
    Probe probe;
    auto pool = MakePool(probe, 1);
    auto a = pool->Allocate();
    auto b = pool->Allocate();
    Item* first = a.get();
    pool->Free(std::move(a));
    pool->Free(std::move(b));
    EXPECT_EQ(probe.resets, 2); // the dropped one is reset too
    EXPECT_EQ(probe.alive, 1);
    // Compares addresses only; the temporary pointer owns the item and destroys it at the end of
    // the statement.
    EXPECT_EQ(pool->Allocate().get(), first);
}

TEST(ObjectPoolTest, EmptyPoolCallsTheFactoryEveryTime) {
    Probe probe;
    auto pool = MakePool(probe, 4);
    auto a = pool->Allocate();
    auto b = pool->Allocate();
    auto c = pool->Allocate();
    EXPECT_EQ(probe.created, 3);
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(b.get(), c.get());
}

TEST(ObjectPoolTest, TakesTheFirstSlotThenTheOthersInOrderAndDropsWhenFull) {
    Probe probe;
    auto pool = MakePool(probe, 3);
    std::vector<std::unique_ptr<Item>> lent;
    for (int i = 0; i < 4; ++i)
        lent.push_back(pool->Allocate());
    std::vector<Item*> order;
    for (auto& item : lent) {
        item->value = 7;
        // The address has to be taken before the move, which leaves item null.
        order.push_back(item.get());
        pool->Free(std::move(item));
    }
    EXPECT_EQ(probe.alive, 3); // the fourth found no slot
    // Stops at 3 because order[3] is the address of the item that was destroyed.
    for (int i = 0; i < 3; ++i) {
        auto again = pool->Allocate();
        EXPECT_EQ(again.get(), order[i]) << i;
        EXPECT_EQ(again->value, 0) << "reset before being kept";
        // Holding on to the item keeps its slot empty, so the next Allocate has to move on to the
        // following slot. Otherwise each turn would find order[0] again.
        lent[i] = std::move(again);
    }
    EXPECT_EQ(probe.created, 4);
    // Four items were created before, so the next id is 5.
    EXPECT_EQ(pool->Allocate()->id, 5) << "a drained pool makes a new item";
}

TEST(ObjectPoolTest, MisuseAndTeardown) {
    Probe probe;
    try {
        MakePool(probe, 0);
        FAIL() << "size 0 accepted";
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "size");
    }
    auto pool = MakePool(probe, 2);
    pool->Free(nullptr);
    EXPECT_EQ(probe.resets, 0) << "a missing item is ignored, not reset";
    pool->Free(pool->Allocate());
    // This item was not made by the pool's factory, yet it is accepted like any other. With the
    // one returned above, it fills both slots.
    pool->Free(std::make_unique<Item>(probe));
    EXPECT_EQ(probe.alive, 2);
    pool.reset();
    EXPECT_EQ(probe.alive, 0) << "a destroyed pool frees what it kept";
}

// The process-wide pools outlive every static destructor: threads still working
// during exit may keep borrowing.
static_assert(std::is_trivially_destructible_v<quorvale::php::syntax::ImmortalPool<std::vector<int>>>);

// Element types of their own give each test fresh static pools.
struct ListElement {
    int value;
};
struct CapElement {
    char bytes[64];
};

// The address and the capacity are noted while the list is lent, so that the second Allocate can
// show that both the list object and its storage survived the return.
TEST(ListObjectPoolTest, ListComesBackEmptyAndGetArrayAndFreeGivesItBack) {
    using Pool = ListObjectPool<ListElement>;
    auto list = Pool::Allocate();
    list->push_back({1});
    list->push_back({2});
    list->push_back({3});
    std::vector<ListElement>* kept = list.get();
    std::size_t capacity = list->capacity();

    auto array = Pool::GetArrayAndFree(std::move(list));
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array.capacity(), 3u) << "exact size";
    EXPECT_EQ(array[2].value, 3);

    auto again = Pool::Allocate();
    EXPECT_EQ(again.get(), kept);
    EXPECT_TRUE(again->empty());
    EXPECT_EQ(again->capacity(), capacity) << "storage below the cap stays";

    // The list is still empty here, which takes the path where there are no elements to hand over.
    auto none = Pool::GetArrayAndFree(std::move(again));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.capacity(), 0u) << "the empty result owns no storage";
    EXPECT_EQ(Pool::Allocate().get(), kept) << "an empty list still goes back";
    EXPECT_TRUE(Pool::GetArrayAndFree(nullptr).empty());
    Pool::Free(nullptr);
}

TEST(ListObjectPoolTest, StorageGrownPastTheCapIsReleasedOnReturn) {
    using Pool = ListObjectPool<CapElement>;
    auto list = Pool::Allocate();
    // One element more than fits under the cap, so the storage surely exceeds MaxRetainedBytes
    // whatever the growth policy of the vector.
    list->resize(MaxRetainedBytes / sizeof(CapElement) + 1);
    std::vector<CapElement>* kept = list.get();
    Pool::Free(std::move(list));
    auto again = Pool::Allocate();
    EXPECT_EQ(again.get(), kept) << "the list itself is kept";
    EXPECT_TRUE(again->empty());
    EXPECT_EQ(again->capacity(), 0u) << "but not its huge storage";

    // Exactly at the cap the storage is still worth keeping.
    again->reserve(MaxRetainedBytes / sizeof(CapElement));
    std::size_t atCap = again->capacity();
    // A vector may reserve more than it was asked for. If that passed the cap, the storage would
    // rightly be released and the check below would mean nothing, so the test stops here.
    ASSERT_LE(atCap * sizeof(CapElement), MaxRetainedBytes);
    Pool::Free(std::move(again));
    EXPECT_EQ(Pool::Allocate()->capacity(), atCap);
}

TEST(StackObjectPoolTest, StackComesBackEmpty) {
    using Pool = StackObjectPool<ListElement>;
    auto stack = Pool::Allocate();
    stack->push_back({1});
    stack->push_back({2});
    auto* kept = stack.get();
    Pool::Free(std::move(stack));
    auto again = Pool::Allocate();
    EXPECT_EQ(again.get(), kept);
    EXPECT_TRUE(again->empty());
}

TEST(TextObjectPoolsTest, StringBuildersResetToLengthZeroAndCapTheirRoom) {
    using quorvale::text::ObjectPools;
    auto fresh = ObjectPools::NewStringBuilder();
    EXPECT_TRUE(fresh->empty());
    EXPECT_GE(fresh->capacity(), 16u);

    std::u16string builder = u"some text";
    builder.reserve(1000);
    // Reads the real capacity, as reserve(1000) may give more than 1000.
    std::size_t room = builder.capacity();
    ObjectPools::ResetStringBuilder(builder);
    EXPECT_TRUE(builder.empty());
    EXPECT_EQ(builder.capacity(), room);

    // One unit above the cap. Unlike an oversized list, which comes back with capacity 0, the
    // builder comes back with a small buffer of at least 16 units.
    builder.assign(MaxRetainedBytes / sizeof(char16_t) + 1, u'x');
    ObjectPools::ResetStringBuilder(builder);
    EXPECT_TRUE(builder.empty());
    EXPECT_LT(builder.capacity(), 1000u);
    EXPECT_GE(builder.capacity(), 16u);

    auto& pool = ObjectPools::StringBuilderPool();
    auto lent = pool.Allocate();
    lent->append(u"abc");
    auto* kept = lent.get();
    pool.Free(std::move(lent));
    auto again = pool.Allocate();
    EXPECT_EQ(again.get(), kept);
    EXPECT_TRUE(again->empty());
}

TEST(MemoryStreamPoolTest, GetArrayAndFree) {
    EXPECT_TRUE(MemoryStreamPool::GetArrayAndFree(nullptr).empty());

    auto& pool = MemoryStreamPool::Pool();
    // Borrows as many streams as the pool has slots and holds them until the test ends. The pool
    // is then empty, so the next Allocate has to make a new stream, and the one returned later has
    // free slots to go to.
    std::vector<std::unique_ptr<MemoryStreamPool::Stream>> idle; // other users may have left streams
    for (int i = 0; i < pool.Size(); ++i)
        idle.push_back(pool.Allocate());
    auto stream = pool.Allocate();
    EXPECT_EQ(stream->capacity(), 0u) << "a new stream";
    *stream = {1, 2, 3};
    auto* kept = stream.get();
    EXPECT_EQ(MemoryStreamPool::GetArrayAndFree(std::move(stream)), (std::vector<std::uint8_t>{1, 2, 3}));
    auto again = pool.Allocate();
    EXPECT_EQ(again.get(), kept);
    EXPECT_TRUE(again->empty());

    // One byte above the cap makes the return drop the storage, so the next stream borrowed starts
    // again from capacity 0.
    again->resize(MaxRetainedBytes + 1);
    pool.Free(std::move(again));
    EXPECT_EQ(pool.Allocate()->capacity(), 0u) << "a huge stream does not stay huge";
}

} // namespace

/*
 * Checks the contract of the pooled containers: an item is empty when it is lent again, and one
 * that grew far beyond the cap does not come back at that size. The pools are static, so the tests
 * tell items apart by raw address: note it, give the item back, allocate and compare. Such a
 * comparison needs a pool with no other idle item ahead, which Drain prepares, and a fixed order
 * of allocations and returns. Ownership travels either as a unique_ptr or in a scope that lends a
 * raw pointer and gives the item back when it ends.
 */
#include "text/ObjectPool.h"
#include "text/doccomments/HashSetPool.h"
#include "text/doccomments/ListPool.h"
#include "text/doccomments/ObjectPools.h"
#include "text/doccomments/ObjectPoolsExtensions.h"
#include "text/doccomments/QueuePool.h"
#include "text/doccomments/StackPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvale::php::doccomments;
using quorvale::php::syntax::MaxRetainedBytes;
using quorvale::php::syntax::ObjectPool;

namespace {

// Element types of their own give each test fresh static pools.
struct A {
    int v;
    // The returned array of A is compared by value, which needs this operator; B and C are checked
    // through addresses and emptiness.
    bool operator==(const A&) const = default;
};
struct B {
    int v;
};
struct C {
    int v;
};

// Takes every idle item out of `pool`, so the next give-back lands in the first slot.
template <class T>
std::vector<std::unique_ptr<T>> Drain(ObjectPool<T>& pool) {
    // Plain unique_ptrs delete their items instead of returning them, so the pool stays drained
    // even after this vector is gone.
    std::vector<std::unique_ptr<T>> held;
    for (int i = 0; i < pool.Size(); ++i)
        held.push_back(pool.Allocate());
    return held;
}

TEST(CollectionPoolsTest, ListGetArrayAndFreeBothForms) {
    EXPECT_TRUE(ListPool<A>::GetArrayAndFree(nullptr).empty());
    // The typed null pointer selects container and element type; a bare nullptr carries neither.
    EXPECT_TRUE(ObjectPoolsExtensions::GetArrayAndFree(std::unique_ptr<std::vector<A>>()).empty());

    auto held = Drain(ListPool<A>::Pool());
    auto list = ListPool<A>::Allocate();
    auto* kept = list.get();
    EXPECT_TRUE(ListPool<A>::GetArrayAndFree(std::move(list)).empty());
    // The temporary owner deletes the list at the end of this statement, so the next Allocate
    // supplies a different one and `kept` has to be read anew.
    EXPECT_EQ(ListPool<A>::Allocate().get(), kept) << "an empty list goes back";

    list = ListPool<A>::Allocate();
    kept = list.get();
    list->push_back({4});
    list->push_back({5});
    EXPECT_EQ(ObjectPoolsExtensions::GetArrayAndFree(std::move(list)), (std::vector<A>{{4}, {5}}));
    auto again = ListPool<A>::Allocate();
    EXPECT_EQ(again.get(), kept) << "the extension returns into ListPool's pool";
    EXPECT_TRUE(again->empty());
}

TEST(CollectionPoolsTest, HashSetGetArrayAndFreeAndCap) {
    EXPECT_TRUE(ObjectPoolsExtensions::GetArrayAndFree(std::unique_ptr<std::unordered_set<int>>()).empty());

    auto set = HashSetPool<int>::Allocate();
    set->insert({3, 1, 2});
    // An unordered_set promises no order, so the expectation is copied from the set before it is
    // handed over; a literal 1, 2, 3 could fail on another library.
    std::vector<int> expected(set->begin(), set->end()); // enumeration order
    auto* kept = set.get();
    EXPECT_EQ(ObjectPoolsExtensions::GetArrayAndFree(std::move(set)), expected);
    set = HashSetPool<int>::Allocate();
    EXPECT_EQ(set.get(), kept);
    EXPECT_TRUE(set->empty());

    for (int i = 0; i < 300000; ++i)
        set->insert(i);
    // With the default load factor of 1, 300000 distinct values need at least 300000 buckets, or
    // 2400000 bytes at 8 bytes a pointer. Were the table below the cap, the check after Free would
    // prove nothing.
    ASSERT_GT(set->bucket_count() * sizeof(void*), MaxRetainedBytes);
    HashSetPool<int>::Free(std::move(set));
    set = HashSetPool<int>::Allocate();
    EXPECT_TRUE(set->empty());
    EXPECT_LT(set->bucket_count() * sizeof(void*), MaxRetainedBytes) << "a huge bucket table is not kept";
    HashSetPool<int>::Free(nullptr);
}

TEST(CollectionPoolsTest, LentAgainItemsAreEmpty) {
    {
        StackPool<B>::Stack* stack = nullptr;
        // The scope needs a name: a discarded temporary would end at once and give the stack back
        // before push_back uses it.
        auto scope = StackPool<B>::Scoped(stack);
        stack->push_back({1});
    }
    {
        StackPool<B>::Stack* stack = nullptr;
        auto scope = StackPool<B>::Scoped(stack);
        EXPECT_TRUE(stack->empty());
    }
    {
        QueuePool<B>::Queue* queue = nullptr;
        auto scope = ObjectPoolsExtensions::Scoped(QueuePool<B>::Pool(), queue);
        queue->push_back({1});
        queue->push_back({2});
    }
    {
        QueuePool<B>::Queue* queue = nullptr;
        auto scope = ObjectPoolsExtensions::Scoped(QueuePool<B>::Pool(), queue);
        EXPECT_TRUE(queue->empty());
    }
}

TEST(CollectionPoolsTest, GetStringAndFree) {
    EXPECT_EQ(ObjectPoolsExtensions::GetStringAndFree(nullptr), u"");

    auto& pool = ObjectPools::StringBuilderPool();
    // String builders share one pool whatever the test, so no element type of its own can keep
    // this one fresh.
    auto held = Drain(pool);
    // A builder made without the pool joins it on its first return.
    auto foreign = std::make_unique<std::u16string>(u"text");
    auto* kept = foreign.get();
    EXPECT_EQ(ObjectPoolsExtensions::GetStringAndFree(std::move(foreign)), u"text");
    auto again = pool.Allocate();
    EXPECT_EQ(again.get(), kept);
    EXPECT_TRUE(again->empty());

    again->assign(MaxRetainedBytes, u'x'); // twice the cap in bytes
    EXPECT_EQ(ObjectPoolsExtensions::GetStringAndFree(std::move(again)).size(), MaxRetainedBytes);
    // Either a trimmed builder or a new one satisfies this; what counts is that the large buffer
    // is not lent again.
    EXPECT_LT(pool.Allocate()->capacity(), 1024u) << "a huge builder does not stay huge";
}

TEST(CollectionPoolsTest, ScopeGivesItsItemBackOnceAndClearsIt) {
    auto held = Drain(ListPool<C>::Pool());
    std::vector<C>* list = nullptr;
    auto scope = ListPool<C>::Scoped(list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(scope.Get(), list);
    list->push_back({1});
    scope.Dispose();
    EXPECT_EQ(scope.Get(), nullptr);
    scope.Dispose(); // a second disposal does nothing

    auto first = ListPool<C>::Allocate();
    EXPECT_EQ(first.get(), list);
    EXPECT_TRUE(first->empty());
    auto second = ListPool<C>::Allocate();
    // Had the second Dispose put the list in twice, two slots would hold one address and both
    // allocations would receive it.
    EXPECT_NE(second.get(), list) << "given back once, so lent once";
    ListPool<C>::Free(std::move(first));

    // Leaving the block by an exception still gives the item back.
    std::vector<C>* thrown = nullptr;
    try {
        auto inner = ListPool<C>::Scoped(thrown);
        thrown->push_back({2});
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    auto back = ListPool<C>::Allocate();
    EXPECT_EQ(back.get(), thrown);
    EXPECT_TRUE(back->empty());

    // Moving a scope moves the duty to give back.
    std::vector<C>* moved = nullptr;
    auto outer = ListPool<C>::Scoped(moved);
    {
        auto taken = std::move(outer);
        EXPECT_EQ(outer.Get(), nullptr);
        EXPECT_EQ(taken.Get(), moved);
    }
    // `outer` is still alive here, so the list can have come back only through `taken`.
    EXPECT_EQ(ListPool<C>::Allocate().get(), moved);
}

} // namespace

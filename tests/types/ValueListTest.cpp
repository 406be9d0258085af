/*
 * Checks a growable list through its contents, its capacity and the lifetime of its items. Two
 * helpers carry most cases: one builds a list with a chosen starting capacity, the other copies
 * the used slots into a vector for comparison. The capacity figures are exact, so a change to the
 * growth rule has to change these expectations too. Other cases fix which exception and parameter
 * name a bad argument gives, and when an array taken from the list reuses its storage.
 */
#include "types/collections/ValueList.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using quorvale::ArgumentOutOfRangeException;
using quorvale::InvalidOperationException;
using quorvale::php::controlflow::collections::ValueList;

namespace {

// Reads through the iterators, so spare slots beyond the count never show up in a comparison.
std::vector<int> Items(const ValueList<int>& list) {
    return std::vector<int>(list.begin(), list.end());
}

// `capacity` is only the starting size: with 0 the list grows while the items are added.
ValueList<int> ListOf(std::initializer_list<int> items, int32_t capacity) {
    ValueList<int> list(capacity);
    for (int item : items)
        list.Add(item);
    return list;
}

// The slots go from 0 to 1, then double whenever an item finds the list full: the third item makes
// 2 into 4, the fourth fits, the fifth makes 4 into 8.
TEST(ValueListTest, AddingOneByOneDoublesFromOneSlot) {
    ValueList<int> list;
    EXPECT_EQ(list.Capacity(), 0);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 5; ++i) {
        list.Add(i);
        capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8}));
    EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Starts with 3 items in 4 slots. Adding 5 needs 8, which doubling gives; adding 10 needs 13, more
// than 8, so exactly 13 are taken; adding 1 fits in the 4.
TEST(ValueListTest, AddingACollectionGrowsToTwiceOrToWhatIsNeeded) {
    struct Case {
        int added;
        int32_t capacity;
    };
    for (const Case c : {Case{5, 8}, Case{10, 13}, Case{1, 4}}) {
        ValueList<int> list = ListOf({1, 2, 3}, 4);
        std::vector<int> more(static_cast<std::size_t>(c.added), 7);
        list.AddRange(more);
        EXPECT_EQ(list.Capacity(), c.capacity) << c.added;
        EXPECT_EQ(list.Count(), 3 + c.added);
        // The last old item and the first new one show that growth kept the items and that the new
        // ones start right after them.
        EXPECT_EQ(list[2], 3);
        EXPECT_EQ(list[3], 7);
    }
}

TEST(ValueListTest, AddRangeOfEmptyOrAbsentChangesNothing) {
    ValueList<int> list;
    list.AddRange(std::vector<int>());
    // The cast picks the overload that takes a pointer; a null collection counts as an empty one
    // and allocates nothing.
    list.AddRange(static_cast<const std::vector<int>*>(nullptr));
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Count(), 0);
}

// With items in the list, requests for 2 and for 0 leave the 8 slots alone. `Clear` keeps the 20
// slots as well; only the request for 0 on the then empty list gives them up.
TEST(ValueListTest, CapacityNeverShrinksAndKeepsTheItems) {
    ValueList<int> list = ListOf({1, 2, 3}, 8);
    list.SetCapacity(2);
    EXPECT_EQ(list.Capacity(), 8);
    list.SetCapacity(0);
    EXPECT_EQ(list.Capacity(), 8);
    list.SetCapacity(20);
    EXPECT_EQ(list.Capacity(), 20);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3}));
    list.Clear();
    EXPECT_EQ(list.Capacity(), 20);
    list.SetCapacity(0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(ValueListTest, ArgumentChecksNameTheParameter) {
    // Returns the parameter name carried by the exception. Any other exception type passes through
    // and fails the test.
    const auto name = [](auto&& action) {
        try {
            action();
        } catch (const ArgumentOutOfRangeException& e) {
            return e.ParamName();
        }
        return std::string("no failure");
    };
    // Two items in two slots make 2 the first index out of range for reading and removing.
    // `Insert` accepts the count itself as an append, so its first bad index is 3.
    ValueList<int> list = ListOf({1, 2}, 2);
    EXPECT_EQ(name([] { ValueList<int>(-1); }), "capacity");
    EXPECT_EQ(name([&] { list.SetCapacity(-1); }), "value");
    EXPECT_EQ(name([&] { (void)list[2]; }), "index");
    EXPECT_EQ(name([&] { (void)list[-1]; }), "index");
    EXPECT_EQ(name([&] { list.Insert(3, 9); }), "index");
    EXPECT_EQ(name([&] { list.RemoveAt(2); }), "index");
    // Popping an empty list is an error of state, not of an argument, hence the other exception
    // type.
    EXPECT_THROW(ValueList<int>().Pop(), InvalidOperationException);
}

TEST(ValueListTest, InsertRemoveAndPopKeepTheOrder) {
    // Starting from capacity 0, the inserts have to move items and grow the storage as well.
    ValueList<int> list = ListOf({1, 3}, 0);
    list.Insert(1, 2);
    list.Insert(list.Count(), 4); // at the count: an append
    list.Insert(0, 0);
    EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list.RemoveAt(1), 1);
    EXPECT_EQ(list.Pop(), 4);
    EXPECT_EQ(Items(list), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(list.IndexOf(3), 2);
    EXPECT_EQ(list.IndexOf(4), -1);
    EXPECT_FALSE(list.Contains(4));
    EXPECT_FALSE(ValueList<int>().Contains(0));
}

// The local pointer and three items make a count of 4. Each removal must also empty the slot it
// frees, or the spare slot would keep the object alive: 2 after two removals, 1 after `Clear`.
TEST(ValueListTest, RemovedAndClearedItemsAreReleased) {
    auto item = std::make_shared<int>(1);
    ValueList<std::shared_ptr<int>> list;
    list.Add(item);
    list.Add(item);
    list.Add(item);
    EXPECT_EQ(item.use_count(), 4);
    list.RemoveAt(0);
    (void)list.Pop();
    EXPECT_EQ(item.use_count(), 2);
    list.Clear();
    EXPECT_EQ(item.use_count(), 1);
}

TEST(ValueListTest, CopiesOwnTheirItems) {
    ValueList<int> list = ListOf({1, 2}, 2);
    ValueList<int> copy = list;
    // With shared storage this write would show up in `list` as well.
    copy[0] = 10;
    copy.Add(3);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(Items(copy), (std::vector<int>{10, 2, 3}));
}

TEST(ValueListTest, ToArrayHandsOverAFullArrayAndMovesAPartlyUsedOne) {
    ValueList<int> full = ListOf({1, 2, 3, 4}, 4);
    // Taken before the move, since the list no longer has this storage afterwards. The same
    // address later proves that no item was copied.
    const int* storage = full.AsReadOnly().data();
    std::vector<int> array = std::move(full).ToArray();
    EXPECT_EQ(array, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(array.data(), storage);
    EXPECT_EQ(full.Count(), 0);

    ValueList<int> partly = ListOf({1, 2, 3}, 4);
    EXPECT_EQ(partly.ToArray(), (std::vector<int>{1, 2, 3})); // a copy; the list keeps its items
    EXPECT_EQ(partly.Count(), 3);
    // Three items in four slots: the array must come out without the spare slot, so the full
    // storage cannot simply be handed over.
    std::vector<int> moved = std::move(partly).ToArray();
    EXPECT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved.capacity(), 3u);

    EXPECT_TRUE(ValueList<int>().ToArray().empty());
}

TEST(ValueListTest, AsReadOnlyShowsLaterWritesIntoTheUsedSlots) {
    ValueList<int> list = ListOf({1, 2, 3}, 4);
    // The view covers the 3 used slots, not all 4. It shares the list's storage, so the write
    // below, which does not grow the list, is visible through it.
    const auto view = list.AsReadOnly();
    EXPECT_EQ(view.size(), 3u);
    list[1] = 20;
    EXPECT_EQ(view[1], 20);
    EXPECT_TRUE(ValueList<int>().AsReadOnly().empty());
}

TEST(ValueListTest, CopyToWritesFromTheStartIndex) {
    ValueList<int> list = ListOf({1, 2}, 0);
    std::vector<int> target(4, 0);
    list.CopyTo(target, 1);
    EXPECT_EQ(target, (std::vector<int>{0, 1, 2, 0}));
    // Two items from index 3 would need 5 places and the target has 4.
    EXPECT_THROW(list.CopyTo(target, 3), quorvale::ArgumentException);
    ValueList<int>().CopyTo(target, 4); // nothing to copy, nothing to check
}

// From the second item on, a separator is written if the result already has text. For "a", none,
// "b" that gives "a", then "a,", then "a,,b"; after a leading empty text nothing has been written,
// so no separator follows.
TEST(ValueListTest, JoinWritesTheSeparatorOnlyAfterText) {
    using Text = std::optional<std::u16string>;
    struct Case {
        std::vector<Text> texts;
        Text joined;
    };
    const Text none;
    const Case cases[] = {
        {{u"a", none, u"b"}, u"a,,b"}, // the separator follows text even when the item adds none
        {{none, u"a", u"b"}, u"a,b"},  // leading items without text add no separator
        {{u"", u"a"}, u"a"},
        {{u"a", u"b", u"c"}, u"a,b,c"},
        {{none}, none}, // one item: its text as it is
        {{u""}, u""},
        {{}, u""},
    };
    for (const auto& c : cases) {
        ValueList<Text> list;
        for (const auto& text : c.texts)
            list.Add(text);
        EXPECT_EQ(list.Join(u",", [](const Text& t) { return t; }), c.joined) << c.texts.size();
    }
    ValueList<int> numbers = ListOf({1, 2}, 0);
    // A missing separator joins the texts directly. The lambda makes one character per number,
    // which works for 0 to 9.
    EXPECT_EQ(numbers.Join(std::nullopt, [](int n) { return std::u16string(1, static_cast<char16_t>(u'0' + n)); }),
              Text(u"12"));
}

} // namespace

/*
 * Checks a map from type keys to property objects that changes its storage as it fills: nothing,
 * one bare value, a list, then a table, and back down as entries go. The tests drive it through
 * set, get and remove and look at the current form after each threshold. Typed and interface
 * lookups are tested through a node-like class that carries such a map. The values are locals of
 * each test and are compared by address.
 */
#include "syntax/PropertyCollection.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/PropertyCollectionClass.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <typeindex>

using namespace quorvale;
using namespace quorvale::php::syntax;
using Form = PropertyCollection::Form;

namespace {

struct Value : PropertyObject {};
// Used only through typeid: every N makes a distinct type, and so a distinct key, without a class
// written for each.
template <int N>
struct Key {};

struct Bag : PropertyCollectionClass {};

// The comma fold runs left to right, so keys go in in the order of the sequence. All share one
// value, which is allowed since entries are told apart by key.
template <int... N>
void SetKeys(PropertyCollection& bag, Value* value, std::integer_sequence<int, N...>) {
    (bag.SetProperty(typeid(Key<N>), value), ...);
}

// The limits differ by direction. Going up, 2 to 8 entries are a list and 9 a table; going down, 8
// is still a table and 7 a list. Adding and removing one entry at the limit therefore does not
// convert the storage each time.
TEST(PropertyCollectionTest, GrowsFromSingleToListToTableAndShrinksBack) {
    PropertyCollection bag;
    Value a;
    EXPECT_EQ(bag.CurrentForm(), Form::Empty);

    // A value under its own type is the value itself.
    bag.SetProperty(typeid(Value), &a);
    EXPECT_EQ(bag.CurrentForm(), Form::Single);
    EXPECT_EQ(bag.SingleValue(), &a);

    // The same key again replaces and does not grow.
    Value b;
    bag.SetProperty(typeid(Value), &b);
    EXPECT_EQ(bag.CurrentForm(), Form::Single);
    EXPECT_EQ(bag.GetProperty(typeid(Value)), &b);

    // Another key turns it into a list holding both.
    bag.SetProperty(typeid(Key<0>), &a);
    EXPECT_EQ(bag.CurrentForm(), Form::List);
    EXPECT_EQ(bag.Count(), 2u);
    EXPECT_EQ(bag.GetProperty(typeid(Value)), &b);

    // Two entries plus these six make 8, the most a list takes.
    SetKeys(bag, &a, std::integer_sequence<int, 1, 2, 3, 4, 5, 6>{});
    EXPECT_EQ(bag.CurrentForm(), Form::List);
    EXPECT_EQ(bag.Count(), 8u);

    // The ninth distinct key makes a table.
    bag.SetProperty(typeid(Key<7>), &a);
    EXPECT_EQ(bag.CurrentForm(), Form::Table);
    EXPECT_EQ(bag.Count(), 9u);
    for (auto key : {std::type_index(typeid(Value)), std::type_index(typeid(Key<0>)), std::type_index(typeid(Key<7>))})
        EXPECT_NE(bag.GetProperty(key), nullptr);

    // Removing one of nine leaves 8: still a table; the next removal goes back to a list.
    EXPECT_TRUE(bag.RemoveProperty(typeid(Key<7>)));
    EXPECT_EQ(bag.CurrentForm(), Form::Table);
    EXPECT_TRUE(bag.RemoveProperty(typeid(Key<6>)));
    EXPECT_EQ(bag.CurrentForm(), Form::List);
    EXPECT_EQ(bag.Count(), 7u);
    EXPECT_EQ(bag.GetProperty(typeid(Value)), &b);
    EXPECT_EQ(bag.GetProperty(typeid(Key<5>)), &a);

    // Down to one node: stays a node, then empty.
    EXPECT_TRUE(bag.RemoveProperty(typeid(Key<0>)));
    EXPECT_TRUE(bag.RemoveProperty(typeid(Key<1>)));
    EXPECT_TRUE(bag.RemoveProperty(typeid(Key<2>)));
    EXPECT_TRUE(bag.RemoveProperty(typeid(Key<3>)));
    EXPECT_TRUE(bag.RemoveProperty(typeid(Key<4>)));
    EXPECT_TRUE(bag.RemoveProperty(typeid(Key<5>)));
    // The entry left is a Value under its own type, which on an empty bag would have been Single.
    // Removal does not return to that form.
    EXPECT_EQ(bag.CurrentForm(), Form::List);
    EXPECT_TRUE(bag.RemoveProperty(typeid(Value)));
    EXPECT_EQ(bag.CurrentForm(), Form::Empty);
}

TEST(PropertyCollectionTest, ValueUnderForeignKeyOnEmptyBagIsOneNodeList) {
    PropertyCollection bag;
    Value a;
    // The key is not the value's own type, so even a first entry needs a list node. Lookup goes by
    // key alone, hence the null for Value below.
    bag.SetProperty(typeid(Key<1>), &a);
    EXPECT_EQ(bag.CurrentForm(), Form::List);
    EXPECT_EQ(bag.GetProperty(typeid(Key<1>)), &a);
    EXPECT_EQ(bag.GetProperty(typeid(Value)), nullptr);
}

TEST(PropertyCollectionTest, NullValueIsAnEntryNotARemoval) {
    PropertyCollection bag;
    Value a;
    bag.SetProperty(typeid(Value), &a);
    bag.SetProperty(typeid(Value), nullptr);
    // Starts non-null, so the null read afterwards proves that the call wrote it.
    PropertyObject* value = &a;
    EXPECT_TRUE(bag.TryGetProperty(typeid(Value), value));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(bag.Count(), 1u);
}

TEST(PropertyCollectionTest, RemovingAnAbsentKeyFailsInEveryForm) {
    PropertyCollection bag;
    Value a;
    EXPECT_FALSE(bag.RemoveProperty(typeid(Key<99>)));
    bag.SetProperty(typeid(Value), &a);
    EXPECT_FALSE(bag.RemoveProperty(typeid(Key<99>)));
    bag.SetProperty(typeid(Key<0>), &a);
    EXPECT_FALSE(bag.RemoveProperty(typeid(Key<99>)));
    // Brings the bag to 10 entries, past the list limit, to cover the last form.
    SetKeys(bag, &a, std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{});
    ASSERT_EQ(bag.CurrentForm(), Form::Table);
    EXPECT_FALSE(bag.RemoveProperty(typeid(Key<99>)));
}

TEST(PropertyCollectionTest, TheTableTypeIsRefusedAsKey) {
    PropertyCollection bag;
    // The key is checked even though the value is null.
    EXPECT_THROW(bag.SetProperty(typeid(PropertyCollection::Table), nullptr), ArgumentException);
}

TEST(PropertyCollectionTest, DocBlockOnEmptyNodeIsFoundByInterfaceWithoutWalking) {
    Bag node;
    PHPDocBlock block(Span(0, 10), u"/** x */");
    node.SetProperty(typeid(PHPDocBlock), &block);
    EXPECT_EQ(node.PropertiesForm(), Form::Single);
    php::ast::docblock::IDocBlock* found = nullptr;
    // The entry is keyed by the concrete PHPDocBlock but asked for by its interface, so the match
    // is on the value's type and not on the key.
    EXPECT_TRUE(node.TryGetPropertyOfTypeFast(found));
    EXPECT_EQ(found, &block);

    // With a second entry the fast path gives up and the walk finds it.
    Value other;
    node.SetProperty(typeid(Key<3>), &other);
    EXPECT_FALSE(node.TryGetPropertyOfTypeFast(found));
    EXPECT_EQ(node.GetPropertyOfType<php::ast::docblock::IDocBlock>(), &block);
    // Found although it is stored under Key<3>, again by the value's type.
    EXPECT_EQ(node.GetPropertyOfType<Value>(), &other);
}

TEST(PropertyCollectionTest, TypedReadOfAValueOfAnotherTypeIsACastFailure) {
    Bag node;
    Value a;
    node.SetProperty(typeid(Key<0>), &a);
    struct Other : PropertyObject {};
    // Nothing ties a key to the type of its value when storing. The mismatch shows only in the
    // typed read, which throws.
    node.SetProperty(typeid(Other), &a);
    EXPECT_THROW(node.GetProperty<Other>(), std::bad_cast);
    // A Value is stored twice, but not under the key Value, so the keyed read yields null and does
    // not throw.
    EXPECT_EQ(node.GetProperty<Value>(), nullptr);
}

} // namespace

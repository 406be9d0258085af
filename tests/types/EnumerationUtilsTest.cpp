#include "types/EnumerationUtils.h"
#include "types/ReadOnlyListExtension.h"
#include "types/ValueUtils.h"
#include "types/collections/ValueList.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

using quorvale::php::controlflow::EnumerationUtils;
using quorvale::php::controlflow::ReadOnlyListExtension;
using quorvale::php::controlflow::ValueUtils;
using quorvale::php::controlflow::collections::ValueList;

namespace {

using Map = std::unordered_map<std::string, int>;

TEST(EnumerationUtilsTest, SelectToArrayKeepsListOrderForEveryKindOfSource) {
    const std::vector<int> vector = {1, 2, 3};
    const std::list<int> linked = {1, 2, 3}; // not indexable: goes through a pooled list
    ValueList<int> value;
    for (int i : vector)
        value.Add(i);
    const auto twice = [](int i) { return i * 2; };
    const std::vector<int> expected = {2, 4, 6};
    EXPECT_EQ(EnumerationUtils::SelectToArray(vector, twice), expected);
    EXPECT_EQ(EnumerationUtils::SelectToArray(linked, twice), expected);
    EXPECT_EQ(EnumerationUtils::SelectToArray(value, twice), expected);
    EXPECT_EQ(EnumerationUtils::SelectToArray(
                  vector, [](int i, int add) { return i + add; }, 10),
              (std::vector<int>{11, 12, 13}));
    EXPECT_TRUE(EnumerationUtils::SelectToArray(static_cast<const std::vector<int>*>(nullptr), twice).empty());
}

TEST(EnumerationUtilsTest, LastFirstAndIndexOf) {
    struct Item {
        int key;
        bool match;
    };
    const std::vector<Item> items = {{1, true}, {2, false}, {3, true}, {4, false}};
    const auto matches = [](const Item& item) { return item.match; };
    EXPECT_EQ(EnumerationUtils::LastOrDefault(items, matches).key, 3); // searched from the end
    EXPECT_EQ(EnumerationUtils::LastOrDefault(items, [](const Item&) { return false; }).key, 0);
    EXPECT_EQ(EnumerationUtils::LastOrDefault(items).key, 4);
    EXPECT_EQ(EnumerationUtils::FirstOrDefault(items).key, 1);
    EXPECT_EQ(EnumerationUtils::IndexOf(items, matches), 0);
    EXPECT_EQ(EnumerationUtils::IndexOf(items, [](const Item& i) { return i.key == 9; }), -1);
    EXPECT_EQ(EnumerationUtils::LastOrDefault(std::vector<int>()), 0);
    EXPECT_EQ(EnumerationUtils::FirstOrDefault(std::span<const int>()), 0);
    try {
        EnumerationUtils::LastOrDefault(items, std::function<bool(const Item&)>());
        FAIL();
    } catch (const quorvale::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "predicate");
    }
}

TEST(EnumerationUtilsTest, ArrayHelpers) {
    const std::vector<int> source = {1, 2, 3, 4};
    EXPECT_EQ(EnumerationUtils::CastToArray(source, 1, 2), (std::vector<int>{2, 3}));
    EXPECT_TRUE(EnumerationUtils::CastToArray(source, 4, 0).empty());
    EXPECT_THROW(EnumerationUtils::CastToArray(source, 3, 2), quorvale::ArgumentException);
    EXPECT_EQ(EnumerationUtils::NewArray<int>(3), (std::vector<int>{0, 0, 0}));
    EXPECT_THROW(EnumerationUtils::NewArray<int>(-1), quorvale::ArgumentException);
    EXPECT_EQ(EnumerationUtils::MixArrays(source, source, [](int a, int b) { return a * b; }),
              (std::vector<int>{1, 4, 9, 16}));
    EXPECT_THROW(EnumerationUtils::MixArrays(source, std::vector<int>{1}, std::plus<int>()),
                 quorvale::ArgumentException);
    EXPECT_EQ(EnumerationUtils::CloneArray(source), source);

    std::vector<int> target = {0};
    EnumerationUtils::AddRange(target, std::span<const int>(source));
    EXPECT_EQ(target, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(EnumerationUtilsTest, ArrayEquality) {
    using Mask = quorvale::php::nodes::typeref::TypeRefMask;
    const std::vector<Mask> masks = {Mask(1), Mask(2)};
    EXPECT_TRUE(EnumerationUtils::Equals(masks, std::vector<Mask>{Mask(1), Mask(2)}));
    EXPECT_FALSE(EnumerationUtils::Equals(masks, std::vector<Mask>{Mask(1)}));
    EXPECT_FALSE(EnumerationUtils::Equals(masks, std::vector<Mask>{Mask(1), Mask(3)}));

    const std::vector<int> a = {1, 2};
    const std::vector<int> b = {1, 2};
    const std::vector<int>* none = nullptr;
    EXPECT_TRUE(EnumerationUtils::ArrayValueEquals(&a, &b));
    EXPECT_TRUE(EnumerationUtils::ArrayValueEquals(none, none));
    EXPECT_FALSE(EnumerationUtils::ArrayValueEquals(&a, none));
}

TEST(EnumerationUtilsTest, DictionaryEquals) {
    const Map empty;
    const Map one = {{"a", 1}};
    const Map other = {{"a", 2}};
    const Map* none = nullptr;
    EXPECT_TRUE(EnumerationUtils::DictionaryEquals(none, &empty)); // absent counts as empty
    EXPECT_TRUE(EnumerationUtils::DictionaryEquals(&one, &one));
    EXPECT_FALSE(EnumerationUtils::DictionaryEquals(&one, &other));
    EXPECT_FALSE(EnumerationUtils::DictionaryEquals(&one, &empty));
    EXPECT_TRUE(EnumerationUtils::DictionaryEquals(&one, &other, [](int, int) { return true; }));
}

TEST(EnumerationUtilsTest, IntersectWithKeepsTheSharedKeys) {
    struct Case {
        Map target;
        std::optional<Map> other;
        bool changed;
        Map left;
    };
    const Case cases[] = {
        {{{"a", 1}, {"b", 2}}, Map{{"b", 0}, {"c", 0}}, true, {{"b", 2}}},
        {{{"a", 1}, {"b", 2}}, Map{{"a", 0}, {"b", 0}, {"c", 0}}, false, {{"a", 1}, {"b", 2}}},
        {{{"a", 1}, {"b", 2}}, Map{}, true, {}},
        {{{"a", 1}}, std::nullopt, true, {}},
        {{{"a", 1}}, Map{{"z", 0}}, true, {}},
        {{}, Map{{"a", 0}}, false, {}},
    };
    for (Case c : cases) {
        EXPECT_EQ(EnumerationUtils::IntersectWith(c.target, c.other ? &*c.other : nullptr), c.changed);
        EXPECT_EQ(c.target, c.left);
    }
}

TEST(EnumerationUtilsTest, CreateOrCopyFromLeavesExactlyTheSource) {
    const Map source = {{"a", 1}, {"b", 2}};
    std::unique_ptr<Map> target;
    EnumerationUtils::CreateOrCopyFrom(target, &source);
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, source);
    *target = {{"b", 9}, {"c", 3}};
    EnumerationUtils::CreateOrCopyFrom(target, &source);
    EXPECT_EQ(*target, source);
    EnumerationUtils::CreateOrCopyFrom(target, static_cast<const Map*>(nullptr));
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->empty());
    std::unique_ptr<Map> absent;
    const Map empty;
    EnumerationUtils::CreateOrCopyFrom(absent, &empty);
    EXPECT_FALSE(absent); // nothing to copy: stays absent
}

TEST(EnumerationUtilsTest, CopyToAndExchangeCompare) {
    const std::vector<int> list = {1, 2, 3};
    std::vector<int> destination(4, 0);
    EXPECT_EQ(ReadOnlyListExtension::CopyTo(list, std::span<int>(destination)), 3);
    EXPECT_EQ(destination, (std::vector<int>{1, 2, 3, 0}));
    std::vector<int> tooShort(2);
    EXPECT_THROW(ReadOnlyListExtension::CopyTo(list, std::span<int>(tooShort)), quorvale::IndexOutOfRangeException);

    int stored = 5;
    EXPECT_FALSE(ValueUtils::ExchangeCompare(stored, 5));
    EXPECT_TRUE(ValueUtils::ExchangeCompare(stored, 6));
    EXPECT_EQ(stored, 6);
}

} // namespace

/*
 * Checks a table with string keys: lookup, adding, overwriting, removal, enumeration and copying.
 * The comparison given to the constructor decides which keys are equal and also how they hash,
 * while removal asks for the exact key whatever the comparison. Each test builds its own tables,
 * so the tests share no state and can run in any order.
 */
#include "types/collections/StringDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using quorvale::php::controlflow::collections::StringDictionary;
using quorvale::text::StringComparison;

namespace {

TEST(StringDictionaryTest, CaseRulesFollowTheComparison) {
    struct Case {
        StringComparison comparison;
        std::u16string_view added;
        std::u16string_view looked;
        bool found;
    };
    const Case cases[] = {
        {StringComparison::Ordinal, u"array", u"array", true},
        {StringComparison::Ordinal, u"array", u"Array", false},
        {StringComparison::OrdinalIgnoreCase, u"array", u"ARRAY", true},
        {StringComparison::OrdinalIgnoreCase, u"\u00e9t\u00e9", u"\u00c9T\u00c9", true}, // not only ASCII
        {StringComparison::OrdinalIgnoreCase, u"array", u"arrays", false},
        {StringComparison::OrdinalIgnoreCase, u"", u"", true},
    };
    for (const auto& c : cases) {
        StringDictionary<int> table(c.comparison);
        table.Add(c.added, 1);
        // A hit must write 1 and a miss must write 0, so -1 exposes a lookup that leaves the value
        // untouched.
        int value = -1;
        EXPECT_EQ(table.TryGetValue(c.looked, value), c.found) << std::string(c.looked.begin(), c.looked.end());
        EXPECT_EQ(value, c.found ? 1 : 0);
    }
    StringDictionary<int> insensitive(StringComparison::OrdinalIgnoreCase);
    // Keys that compare equal must share a hash, or a lookup in another case would search the
    // wrong chain.
    EXPECT_EQ(insensitive.GetStableHashCode(u"Mixed"), insensitive.GetStableHashCode(u"mIXED"));
    // Without an argument the table compares ordinally, so the two spellings are different keys.
    StringDictionary<int> ordinal;
    EXPECT_NE(ordinal.GetStableHashCode(u"Mixed"), ordinal.GetStableHashCode(u"mIXED"));
}

TEST(StringDictionaryTest, StableHashHasTwoLanesAndStopsAtNul) {
    // h1 over the even characters, h2 over the odd ones, both from 5381.
    const auto expected = [](std::u16string_view key) {
        uint32_t h1 = 5381, h2 = 5381;
        // For "abc" the first lane takes a and c, the second takes b. The first step of h1 is 5381
        // * 33 = 177573, and xor with 97 gives 177604. Unsigned arithmetic wraps on overflow,
        // which is well defined and part of the expected value.
        for (std::size_t i = 0; i < key.size(); ++i)
            (i % 2 == 0 ? h1 : h2) = ((i % 2 == 0 ? h1 : h2) * 33u) ^ key[i];
        return h1 + h2 * 1566083941u;
    };
    StringDictionary<int> table;
    EXPECT_EQ(table.GetStableHashCode(u""), 5381u + 5381u * 1566083941u);
    EXPECT_EQ(table.GetStableHashCode(u"abc"), expected(u"abc"));
    // The length 5 is given because a view made from the literal alone would end at the nul and
    // never bring the later characters to the hash.
    EXPECT_EQ(table.GetStableHashCode(std::u16string_view(u"ab\0cd", 5)), expected(u"ab"));
}

TEST(StringDictionaryTest, KeysLongerThanEveryAddedKeyAreRefused) {
    StringDictionary<int> table;
    int value = 0;
    EXPECT_FALSE(table.TryGetValue(u"", value)); // nothing added: even the empty key
    table.Add(u"abc", 1);
    // The longest key so far has 3 characters, so one of 4 cannot be present.
    EXPECT_FALSE(table.TryGetValue(u"abcd", value));
    EXPECT_TRUE(table.Add(u"ab", 2, false)); // a shorter key leaves the limit where it is
    EXPECT_TRUE(table.TryGetValue(u"abc", value));
    EXPECT_EQ(value, 1);
}

TEST(StringDictionaryTest, OverwriteKeepsTheStoredKey) {
    StringDictionary<int> table(StringComparison::OrdinalIgnoreCase);
    table.Add(u"Key", 1);
    // With false an existing key is left alone and the call returns false. The form with two
    // arguments throws instead, and true replaces the value.
    EXPECT_FALSE(table.Add(u"KEY", 9, false));
    EXPECT_THROW(table.Add(u"kEY", 9), quorvale::ArgumentException);
    EXPECT_TRUE(table.Add(u"KEY", 2, true));
    table.Set(u"key", 3);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.begin()->Key, u"Key");
    EXPECT_EQ(table.begin()->Value, 3);
}

TEST(StringDictionaryTest, LookupBySliceOfALargerText) {
    const std::u16string text = u"@param int|string $name";
    StringDictionary<int> table(StringComparison::OrdinalIgnoreCase);
    table.Add(u"INT", 1);
    table.Add(u"string", 2);
    int value = 0;
    // Offset 7 with length 3 is "int", directly followed by "|" in the text. The lookup must go by
    // the length of the view, since no terminator marks its end.
    EXPECT_TRUE(table.TryGetValue(std::u16string_view(text).substr(7, 3), value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(table.TryGetValue(std::u16string_view(text).substr(11, 6), value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(table.TryGetValue(std::u16string_view(text).substr(1, 5), value));
}

TEST(StringDictionaryTest, RemoveNeedsTheExactKeyAndValue) {
    StringDictionary<int> table(StringComparison::OrdinalIgnoreCase);
    table.Add(u"Name", 1);
    EXPECT_FALSE(table.Remove(u"name", 1)); // case differs: not removed even here
    EXPECT_FALSE(table.Remove(u"Name", 2)); // value differs
    EXPECT_TRUE(table.Remove(u"Name", 1));
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.begin(), table.end());
    int value = 0;
    EXPECT_FALSE(table.TryGetValue(u"Name", value));
}

TEST(StringDictionaryTest, EnumeratesAndCopiesEveryPair) {
    StringDictionary<int> table;
    const std::vector<std::u16string> keys = {u"a", u"bb", u"ccc", u"dddd", u"e"};
    for (std::size_t i = 0; i < keys.size(); ++i)
        table.Add(keys[i], static_cast<int>(i));
    std::vector<std::pair<std::u16string, int>> seen;
    for (const auto& entry : table)
        seen.emplace_back(entry.Key, entry.Value);
    // One slot more than there are pairs: copying from index 1 leaves slot 0 untouched and fills 1
    // to 5.
    std::vector<std::pair<std::u16string, int>> copied(keys.size() + 1);
    table.CopyTo(copied, 1);
    // Compared before sorting, because copying must keep the order of enumeration. The later sort
    // frees the check of the contents from whatever order that is.
    EXPECT_EQ(std::vector(copied.begin() + 1, copied.end()), seen);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::pair<std::u16string, int>>{
                        {u"a", 0}, {u"bb", 1}, {u"ccc", 2}, {u"dddd", 3}, {u"e", 4}}));
    // From index 2 only four of the six slots remain for five pairs.
    EXPECT_THROW(table.CopyTo(copied, 2), quorvale::IndexOutOfRangeException);
}

} // namespace

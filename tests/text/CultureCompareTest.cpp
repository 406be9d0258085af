/*
 * Checks the sign of a case-ignoring text comparison over a table of pairs, asking each pair in
 * both orders so that an ordering that is not symmetric fails too.
 */
#include "text/CultureCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace quorvale::text;

namespace {

// Reduces a result to -1, 0 or 1, since the rows fix the order and not the size of the number: 32
// gives 1 - 0 = 1, and -7 gives 0 - 1 = -1.
int Sign(int32_t value) {
    return (value > 0) - (value < 0);
}

TEST(CultureCompareTest, SortsAsPeopleDoIgnoringCase) {
    struct Row {
        std::u16string_view a, b;
        int expected;
    } rows[] = {
        // Punctuation before digits before letters, unlike code-unit order
        // of upper-cased texts ("_" is 0x5F, after "Z").
        {u"__construct", u"abc", -1},
        {u"a_b", u"ab", -1},
        {u"a_", u"a1", -1},
        {u"a1", u"ab", -1},
        {u"abc", u"ABC", 0},
        {u"Zed", u"apple", 1},
        {u"run", u"RUNNER", -1},
        // Accents still count.
        {u"e", u"\u00e9", -1},
        {u"\u00e9", u"f", -1},
        {u"", u"a", -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Sign(CompareInvariantIgnoreCase(row.a, row.b)), row.expected)
            << std::string(row.a.begin(), row.a.end()) << " / " << std::string(row.b.begin(), row.b.end());
        EXPECT_EQ(Sign(CompareInvariantIgnoreCase(row.b, row.a)), -row.expected);
    }
}

} // namespace

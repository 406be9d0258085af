// Texts put side by side without a space: where the lexer would read other
// tokens, the test says so; where it reads the same, it does not.
#include "syntax/lexer/TokenGlue.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::syntax {
namespace {

TEST(TokenGlueTest, SignsAndOperatorsThatWouldGlue) {
    struct Row {
        const char16_t* Left;
        const char16_t* Right;
        bool Glues;
    };
    static constexpr Row rows[] = {
        // Parentheses removed around a signed operand.
        {u"-", u"-$a", true},   {u"+", u"+$a", true},    {u"$a-", u"-1", true},   {u"$a+", u"+1", true},
        {u"-", u"+$a", false},  {u"$a-", u"+1", false},  {u"!", u"!$a", false},   {u"-", u"$a", false},
        // Words, numbers and the dot.
        {u"1", u".5", true},    {u"$a.", u"5", true},   {u"return", u"$a", false}, {u"new", u"A", true},
        {u"$a", u"instanceof", true}, {u"(", u"-$a", false}, {u"-", u"(-$a)", false}, {u"*", u"*$a", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TokenGlue::WouldGlue(row.Left, row.Right, LanguageFeatures::PhpLevel84), row.Glues)
            << text::Utf16ToUtf8(row.Left) << " | " << text::Utf16ToUtf8(row.Right);
}

} // namespace
} // namespace quorvale::php::syntax

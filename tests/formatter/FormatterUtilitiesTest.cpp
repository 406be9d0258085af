// Span arithmetic, line breaks, keyword facts and token predicates.
#include "formatter/helpers/Extensions.h"
#include "formatter/helpers/NewLinesUtils.h"
#include "formatter/helpers/SpanUtils.h"
#include "formatter/helpers/TokenExtensions.h"
#include "formatter/helpers/TokenFacts.h"

#include <gtest/gtest.h>

namespace quorvale::testing::formatter {
namespace {

using namespace php::formatter::helpers;
using php::syntax::Span;
using php::syntax::Tokens;

// The two-argument helpers are directional: the first span has to come before the second, and an
// invalid result stands for "no such span" rather than an exception.
TEST(FormatterUtilitiesTest, SpanArithmetic) {
    const Span invalid = Span::Invalid();
    EXPECT_EQ(SpanUtils::SafeCombineSpan(Span(10, 5), Span(2, 3)), invalid);
    // From the start of the first to the end of the second: 2 to 10 + 5 = 15, so the length is 13.
    // With the arguments swapped, as above, the result is invalid.
    EXPECT_EQ(SpanUtils::SafeCombineSpan(Span(2, 3), Span(10, 5)), Span(2, 13));
    EXPECT_EQ(SpanUtils::SafeCombineSpan(invalid, Span(10, 5)), Span(10, 5));
    EXPECT_EQ(SpanUtils::SafeCombineSpan(Span(2, 3), invalid), Span(2, 3));
    // The gap runs from the end of the first span, 4, to the start of the second, 6. In the next
    // line the second starts at 3, inside the first, so there is no gap to return.
    EXPECT_EQ(SpanUtils::SpanIntermission(Span(0, 4), Span(6, 2)), Span(4, 2));
    EXPECT_EQ(SpanUtils::SpanIntermission(Span(0, 4), Span(3, 2)), invalid);
    // A plain number on the left is the position where the gap starts: 3 up to 6.
    EXPECT_EQ(SpanUtils::SpanIntermission(3, Span(6, 2)), Span(3, 3));
    EXPECT_EQ(SpanUtils::SpanIntermission(-1, Span(6, 2)), invalid);
    // A 64-bit number on the right is the position where the gap ends: 4 up to 9. An end of 2 lies
    // before 4 and gives an invalid span.
    EXPECT_EQ(SpanUtils::SpanIntermission(Span(0, 4), int64_t(9)), Span(4, 5));
    EXPECT_EQ(SpanUtils::SpanIntermission(Span(0, 4), int64_t(2)), invalid);
    EXPECT_EQ(SpanUtils::SafeSpan(-1, 2), invalid);
    EXPECT_EQ(SpanUtils::SafeSpan(1, -2), invalid);
    // The empty span at 4 takes no part; if it did, the result would start at 4 with length 3.
    EXPECT_EQ(SpanUtils::CombineValid(invalid, Span(4, 0), Span(5, 2)), Span(5, 2));
    // Outer bounds of all three: 1 to 8 + 1 = 9, so the length is 8.
    EXPECT_EQ(SpanUtils::CombineValid(Span(1, 1), Span(4, 2), Span(8, 1)), Span(1, 8));
    EXPECT_EQ(SpanUtils::StartOrInvalid(invalid), -1);
    EXPECT_EQ(SpanUtils::EndOrInvalid(Span(3, 4)), 7);
    // Ends in 64 bits: the end token starts at the largest position.
    const Span end(INT32_MAX, 0);
    EXPECT_EQ(SpanUtils::End(end), INT32_MAX);
    // The first span ends at INT32_MAX - 3, which leaves three positions before the end token.
    EXPECT_EQ(SpanUtils::SpanIntermission(Span(INT32_MAX - 5, 2), end), Span(INT32_MAX - 3, 3));
    // One character at the largest position would end past the 32-bit range, so no span is made.
    EXPECT_EQ(SpanUtils::At(INT32_MAX, 1), invalid);
    // An empty span has no last character of its own; the result is the position just before it.
    EXPECT_EQ(SpanUtils::Last(end), Span(INT32_MAX - 1, 1));
}

TEST(FormatterUtilitiesTest, NewLines) {
    // \r\n counts once, then the \n and the lone \r at the end: three in all.
    EXPECT_EQ(NewLinesUtils::CountNewLines(u"a\r\nb\nc\r"), 3);
    EXPECT_FALSE(NewLinesUtils::ContainsNewLine(std::nullopt));
    EXPECT_TRUE(NewLinesUtils::ContainsNewLine(u"a\rb"));
    EXPECT_FALSE(NewLinesUtils::ContainsNewLine(u"ab"));
}

TEST(FormatterUtilitiesTest, KeywordTable) {
    Tokens token{};
    EXPECT_TRUE(TokenFacts::TryGetKeyword(u"List", token));
    EXPECT_EQ(token, Tokens::T_LIST);
    EXPECT_TRUE(TokenFacts::TryGetKeyword(u"CLASS", token));
    EXPECT_EQ(token, Tokens::T_CLASS);
    EXPECT_TRUE(TokenFacts::TryGetKeyword(u"__property__", token));
    EXPECT_EQ(token, Tokens::T_PROPERTY_C);
    // Words the table must not hold although PHP gives some of them a meaning. "lists" shows that
    // the whole word has to match, not a beginning, and the empty word is simply not found.
    for (const char16_t* word : {u"fn", u"die", u"self", u"parent", u"true", u"lists", u""})
        EXPECT_FALSE(TokenFacts::TryGetKeyword(word, token)) << int(token);
    EXPECT_TRUE(TokenFacts::IsKeywordCode(Tokens::T_READONLY));
    EXPECT_FALSE(TokenFacts::IsKeywordCode(Tokens::T_FN));
}

TEST(FormatterUtilitiesTest, TokenPredicates) {
    // The directive has to sit in a line comment, // or #, and case is ignored. A letter or digit
    // right after it makes it another word, as in "offx" and "off2", while a full stop ends it.
    EXPECT_TRUE(TokenExtensions::IsCommentDirective(u"// @php-format off", u"@php-format off"));
    EXPECT_TRUE(TokenExtensions::IsCommentDirective(u"#@formatter:OFF", u"@formatter:off"));
    EXPECT_FALSE(TokenExtensions::IsCommentDirective(u"/* @php-format off */", u"@php-format off"));
    EXPECT_FALSE(TokenExtensions::IsCommentDirective(u"// @php-format offx", u"@php-format off"));
    EXPECT_FALSE(TokenExtensions::IsCommentDirective(u"// @php-format off2", u"@php-format off"));
    EXPECT_TRUE(TokenExtensions::IsCommentDirective(u"// @php-format off.", u"@php-format off"));

    EXPECT_FALSE(TokenExtensions::IsEndLine(Tokens::T_WHITESPACE, u"  "));
    EXPECT_TRUE(TokenExtensions::IsEndLine(Tokens::T_WHITESPACE, u"\n  "));
    // A line break is not enough: the x after it means the text is more than blank.
    EXPECT_FALSE(TokenExtensions::IsEndLine(Tokens::T_WHITESPACE, u"\n x"));
    EXPECT_TRUE(TokenExtensions::IsEndLine(Tokens::END, u""));
    EXPECT_FALSE(TokenExtensions::IsEndLine(Tokens::T_STRING, u"\n"));

    EXPECT_FALSE(TokenExtensions::IsKeyword(Tokens::T_CLASS_C));
    EXPECT_FALSE(TokenExtensions::IsKeyword(Tokens::T_HALT_COMPILER));
    EXPECT_TRUE(TokenExtensions::IsKeyword(Tokens::T_STATIC));
    EXPECT_TRUE(TokenExtensions::IsKeyword(Tokens::T_FN));
    int keywords = 0;
    // Walks the numeric codes, named or not, so the total below pins the whole set. A code that
    // joins or leaves IsKeyword changes the 73.
    for (int code = 0; code < 512; ++code)
        keywords += TokenExtensions::IsKeyword(static_cast<Tokens>(code));
    EXPECT_EQ(keywords, 73);

    EXPECT_TRUE(TokenExtensions::IsEndControlStatement(Tokens::T_ENDSWITCH));
    EXPECT_FALSE(TokenExtensions::IsEndControlStatement(Tokens::T_ENDDECLARE));
    EXPECT_TRUE(TokenExtensions::IsRightParenthesis(Tokens::T_RBRACKET));
    EXPECT_TRUE(TokenExtensions::IsDelimiter(Tokens::T_DOUBLE_COLON));
}

TEST(FormatterUtilitiesTest, Collections) {
    int values[] = {1, 2, 3, 2};
    std::span<int> list(values);
    EXPECT_TRUE(Extensions::Any(list, [](int v) { return v == 3; }));
    EXPECT_EQ(Extensions::Count(list, [](int v) { return v == 2; }), 2);
    EXPECT_EQ(Extensions::IndexOf(list, 2), 1);
    EXPECT_EQ(Extensions::IndexOf(list, 9), -1);
    EXPECT_TRUE(Extensions::All(values, 4, [](int v) { return v > 0; }));
    // With a count of zero the pointer is never read and the answer is true, even for a predicate
    // that says no. A null pointer with a count of 2 throws instead.
    EXPECT_TRUE(Extensions::All(static_cast<int*>(nullptr), 0, [](int) { return false; }));
    EXPECT_THROW(Extensions::All(static_cast<int*>(nullptr), 2, [](int) { return true; }), ArgumentNullException);
    int a = 1;
    int* pointers[] = {&a, nullptr};
    int* last = nullptr;
    // Searches from the back and passes over the null in the last slot.
    EXPECT_TRUE(Extensions::TryGetLastNotNull(std::span<int* const>(pointers), last));
    EXPECT_EQ(last, &a);
}

} // namespace
} // namespace quorvale::testing::formatter

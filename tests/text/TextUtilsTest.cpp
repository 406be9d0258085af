#include "text/TextUtils.h"
#include "text/Exceptions.h"
#include "text/SplitStringExtension.h"
#include "text/StringExtensions.h"
#include "text/StringUtils.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace quorvale::php::syntax;
using quorvale::ArgumentException;
using quorvale::ArgumentNullException;
using quorvale::ArgumentOutOfRangeException;
using quorvale::text::SplitStringExtension;
using quorvale::text::StringComparison;
using quorvale::text::StringExtensions;

namespace {

std::vector<Span> Lines(std::u16string_view text, bool includeLineBreaks) {
    std::vector<Span> result;
    for (Span line : TextUtils::EnumerateLines(text, includeLineBreaks))
        result.push_back(line);
    return result;
}

std::vector<std::u16string> Pieces(std::u16string_view text, std::u16string_view separators) {
    std::vector<std::u16string> result;
    auto pieces = SplitStringExtension::Split(text, separators).GetEnumerator();
    while (pieces.MoveNext())
        result.emplace_back(pieces.Current());
    return result;
}

TEST(TextUtilsTest, EnumerateLines) {
    struct Case {
        std::u16string_view text;
        std::vector<Span> without;
        std::vector<Span> with;
    };
    const Case cases[] = {
        {u"", {Span(0, 0)}, {Span(0, 0)}},
        {u"a\n", {Span(0, 1)}, {Span(0, 2)}},
        {u"a\r\nb", {Span(0, 1), Span(3, 1)}, {Span(0, 3), Span(3, 1)}},
        {u"a\u2028b", {Span(0, 3)}, {Span(0, 3)}},
        {u"\n\n", {Span(0, 0), Span(1, 0)}, {Span(0, 1), Span(1, 1)}},
        {u"a\rb\n\nc",
         {Span(0, 1), Span(2, 1), Span(4, 0), Span(5, 1)},
         {Span(0, 2), Span(2, 2), Span(4, 1), Span(5, 1)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lines(c.text, false), c.without);
        EXPECT_EQ(Lines(c.text, true), c.with);
    }
    // Each walk starts again at the beginning.
    auto lines = TextUtils::EnumerateLines(u"x\ny", false);
    EXPECT_EQ(std::distance(lines.begin(), lines.end()), 2);
    EXPECT_EQ(std::distance(lines.begin(), lines.end()), 2);
}

TEST(TextUtilsTest, SmallHelpers) {
    EXPECT_TRUE(TextUtils::GetNumeral(7).IsSameInstance(TextUtils::GetNumeral(7)));
    EXPECT_EQ(TextUtils::GetNumeral(0).View(), u"0");
    EXPECT_EQ(TextUtils::GetNumeral(9).View(), u"9");
    EXPECT_EQ(TextUtils::GetNumeral(10).View(), u"10");
    EXPECT_EQ(TextUtils::GetNumeral(-3).View(), u"-3");

    EXPECT_EQ(TextUtils::Substring(u"abcdef", Span(2, 3)), u"cde");
    EXPECT_THROW(TextUtils::Substring(u"abc", Span(2, 2)), ArgumentOutOfRangeException);
    EXPECT_EQ(TextUtils::AsSpan(u"abcdef", Span(1, 2)), u"bc");
    EXPECT_EQ(TextUtils::AsSpan(u"abc", Span::Invalid()), u"");
    EXPECT_EQ(TextUtils::AsSpan(std::u16string_view(), Span(5, 0)), u""); // not looked at
    EXPECT_THROW(TextUtils::AsSpan(u"abc", Span(2, 2)), ArgumentOutOfRangeException);

    EXPECT_EQ(TextUtils::LastWord(u"public static fn"), u"fn");
    EXPECT_EQ(TextUtils::LastWord(u"word"), u"word");
    EXPECT_EQ(TextUtils::LastWord(u"ends "), u"");
    EXPECT_EQ(TextUtils::LastWord(u"a\u00a0b"), u"b"); // Unicode white space
    EXPECT_EQ(TextUtils::LastChar(u""), u'\0');
    EXPECT_EQ(TextUtils::LastChar(u"ab"), u'b');

    EXPECT_EQ(StringUtils::LastCharacter(u""), -1);
    EXPECT_EQ(StringUtils::LastCharacter(u"a\u2028"), 0x2028);
    EXPECT_EQ(StringUtils::CharsCount(u"a\\b\\c", u'\\'), 2);
    EXPECT_TRUE(StringUtils::IsNewLineCharacter(u'\u2029'));
    EXPECT_FALSE(StringUtils::IsNewLineCharacter(u'\u0085'));

    std::u16string builder = u"hello world";
    EXPECT_EQ(StringUtils::Replace(builder, 0, 1, u"H"), u"Hello world");
    EXPECT_EQ(StringUtils::Replace(builder, 5, 6, u""), u"Hello");
    EXPECT_EQ(StringUtils::Replace(builder, 5, 0, u", you"), u"Hello, you");
    EXPECT_EQ(StringUtils::Replace(builder, 0, 5, u"Bye"), u"Bye, you");
    EXPECT_THROW(StringUtils::Replace(builder, 9, 0, u"x"), ArgumentOutOfRangeException);
    EXPECT_THROW(StringUtils::Replace(builder, 5, 4, u"x"), ArgumentOutOfRangeException);

    auto sb = StringUtils::StringBuilderPool().Allocate();
    *sb += u"pooled";
    EXPECT_EQ(StringUtils::ReturnStringBuilder(std::move(sb)), u"pooled");
    EXPECT_THROW(StringUtils::ReturnStringBuilder(nullptr), ArgumentNullException);

    EXPECT_EQ(StringExtensions::GetWhitespaceSpan(u"\t \tx "), u"\t \t");
    EXPECT_EQ(StringExtensions::GetWhitespaceSpan(u"\u00a0x"), u"");
}

TEST(TextUtilsTest, ReplaceWord) {
    struct Case {
        std::u16string_view text;
        std::u16string_view result;
    };
    const Case cases[] = {
        {u"parent::x", u"Base::x"},     {u"parents", u"parents"},
        {u"parent", u"Base"},           {u"parent::parent::aparent", u"Base::Base::aparent"},
        {u"xparent::y", u"xparent::y"}, {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringExtensions::ReplaceWord(c.text, u"parent", u"Base", u":"), c.result);
    // A replacement containing the word is not replaced again.
    EXPECT_EQ(StringExtensions::ReplaceWord(u"a:a", u"a", u"a:a", u":"), u"a:a:a:a");
    EXPECT_THROW(StringExtensions::ReplaceWord(u"x", u"", u"y", u":"), ArgumentException);
}

TEST(TextUtilsTest, WriteEncodesInPiecesWithoutSplittingPairs) {
    std::u16string text(300, u'a');
    text[127] = 0xD83D; // a surrogate pair at code units 128 and 129 (1-based)
    text[128] = 0xDE00;
    text[200] = u'\u00e9';
    std::ostringstream utf8;
    int64_t written = StringExtensions::Write(utf8, text, "UTF-8");
    EXPECT_EQ(utf8.str(), quorvale::text::Utf16ToUtf8(text));
    EXPECT_EQ(written, static_cast<int64_t>(utf8.str().size()));

    std::ostringstream latin1;
    EXPECT_EQ(StringExtensions::Write(latin1, u"caf\u00e9", "ISO-8859-1"), 4);
    EXPECT_EQ(latin1.str(), "caf\xe9");
    std::ostringstream nothing;
    EXPECT_EQ(StringExtensions::Write(nothing, u"", "UTF-8"), 0);
    EXPECT_THROW(StringExtensions::Write(nothing, u"x", "no-such-encoding"), ArgumentException);
}

TEST(TextUtilsTest, Split) {
    EXPECT_EQ(Pieces(u"a,b,", u","), (std::vector<std::u16string>{u"a", u"b", u""}));
    EXPECT_EQ(Pieces(u"", u","), (std::vector<std::u16string>{u""}));
    EXPECT_EQ(Pieces(u"a,b", u""), (std::vector<std::u16string>{u"a,b"}));
    EXPECT_EQ(Pieces(u"a b|c", u" |"), (std::vector<std::u16string>{u"a", u"b", u"c"}));

    auto pieces = SplitStringExtension::Split(u"a,b", u",").GetEnumerator();
    EXPECT_EQ(pieces.CurrentSpan(), Span::Invalid());
    ASSERT_TRUE(pieces.MoveNext());
    EXPECT_EQ(pieces.CurrentSpan(), Span(0, 1));
    ASSERT_TRUE(pieces.MoveNext());
    EXPECT_EQ(pieces.CurrentSpan(), Span(2, 1));
    EXPECT_EQ(pieces.Position(), 4);
    EXPECT_FALSE(pieces.MoveNext());
    EXPECT_EQ(pieces.Current(), u"");

    EXPECT_EQ(SplitStringExtension::Split(u"x y zz", u" ").SpanOf(u"zz"), Span(4, 2));
    EXPECT_EQ(SplitStringExtension::Split(u"x y", u" ").SpanOf(u"Y"), Span::Invalid());

    auto ignoringCase = SplitStringExtension::Split(u"x bar y", u" ").GetEnumerator();
    EXPECT_TRUE(ignoringCase.MoveToAny(u"Foo|Bar", StringComparison::OrdinalIgnoreCase));
    EXPECT_EQ(ignoringCase.Current(), u"bar");
    auto exact = SplitStringExtension::Split(u"x bar y", u" ").GetEnumerator();
    EXPECT_FALSE(exact.MoveToAny(u"Foo|Bar", StringComparison::Ordinal));
    auto exactHit = SplitStringExtension::Split(u"x Bar y", u" ").GetEnumerator();
    EXPECT_TRUE(exactHit.MoveToAny(u"Foo|Bar", StringComparison::Ordinal));
    EXPECT_EQ(exactHit.CurrentSpan(), Span(2, 3));
}

} // namespace

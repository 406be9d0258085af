#include "text/Utf.h"

#include <gtest/gtest.h>

using namespace quorvale::text;

namespace {

TEST(UtfTest, RoundTripsAllPlanes) {
    const std::u16string text = u"a\u00e9\u20ac\U0001F600z\u0000end";
    std::u16string withNul = text;
    withNul.push_back(0); // embedded U+0000 survives (anonymous class names)
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(withNul)), withNul);
    EXPECT_EQ(Utf16ToUtf8(u"\u20ac"), "\xE2\x82\xAC");
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(UtfTest, AppendingKeepsWhatIsThereAndWidensAsciiRuns) {
    std::u16string out = u"\u00e9<";
    std::string ascii(1000, 'x');
    AppendUtf8ToUtf16(out, ascii + "\xE2\x82\xAC" + ascii + "\x80");
    EXPECT_EQ(out, u"\u00e9<" + std::u16string(1000, u'x') + u"\u20ac" + std::u16string(1000, u'x') + u"\uFFFD");
}

TEST(UtfTest, MalformedUtf8BecomesReplacement) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at end", "ab\xE2\x82", u"ab\uFFFD"},
        {"truncated before ASCII", "\xE2\x82z", u"\uFFFDz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.name;
        EXPECT_FALSE(IsValidUtf8(c.bytes)) << c.name;
    }
    EXPECT_TRUE(IsValidUtf8("plain \xE2\x82\xAC"));
}

TEST(UtfTest, LoneSurrogatesBecomeReplacement) {
    std::u16string high = u"a";
    high.push_back(0xD800);
    std::u16string low;
    low.push_back(0xDC00);
    low.push_back(u'b');
    EXPECT_EQ(Utf16ToUtf8(high), "a\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(low), "\xEF\xBF\xBD"
                                "b");
}

TEST(UtfTest, AppendCodePointWritesPairsAndReplacesInvalidValues) {
    struct Case {
        char32_t codePoint;
        std::u16string expected;
    };
    const Case cases[] = {
        {U'a', u"a"},
        {0xFFFF, std::u16string(1, char16_t{0xFFFF})},
        {0x10000, std::u16string{char16_t{0xD800}, char16_t{0xDC00}}},
        {0x10FFFF, std::u16string{char16_t{0xDBFF}, char16_t{0xDFFF}}},
        {0xD800, u"\uFFFD"},
        {0xDFFF, u"\uFFFD"},
        {0x110000, u"\uFFFD"},
    };
    for (const auto& c : cases) {
        std::u16string out = u"x";
        AppendCodePoint(out, c.codePoint);
        EXPECT_EQ(out, u"x" + c.expected) << static_cast<uint32_t>(c.codePoint);
    }
}

} // namespace

#include "services/EncodingHelper.h"
#include "services/ReadOnlySpanCharSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorvale::languageserver::utils::EncodingHelper;
using quorvale::php::languageserver::utils::ReadOnlySpanCharSet;

TEST(EncodingHelperTest, TheCharsetOfTheFileNamePicksTheCodePage) {
    struct Case {
        std::u16string_view path;
        int codePage; // 65001: the detector's UTF-8
    } cases[] = {
        {u"/t/from.cp1251.php", 1251},
        {u"C:\\t\\from.windows-1252.php", 1252},
        {u"from.iso-8859-2.php", 28592},
        {u"from.iso-8859-99.php", 28592}, // an unknown ISO part falls back to Latin 2
        {u"from.koi8-r.php", 20866},
        {u"from.koi8-u.php", 21866},
        {u"from.us-ascii.php", 20127},
        {u"from.cp932.php", 20127}, // the double-byte pages read as ASCII
        {u"from.cp950.php", 20127},
        {u"from.cp 437 .php", 437}, // white space around the number
        {u"from.cp127.php", 20127}, // no code page 127: 20000 + 127
        {u"from.cp-1.php", 65001},  // neither -1 nor 19999 exists
        {u"from.cpX.php", 65001},
        {u"from.utf-8.php", 65001},
        {u"from.php", 65001}, // the charset part would have a negative length
        {u"from..php", 65001},
        {u"from.cp1251.PHP", 65001}, // exact case
        {u"/t/a.cp1251.php", 65001},
        {u"/from.cp1251.php/x.php", 65001}, // only the last segment counts
    };
    const std::vector<uint8_t> bytes{'a', 'b'};
    for (const Case& c : cases) {
        std::u16string text;
        auto encoding = EncodingHelper::DetectEncoding(c.path, bytes, text);
        ASSERT_NE(encoding, nullptr);
        EXPECT_EQ(encoding->CodePage(), c.codePage) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(text, u"ab");
    }
}

TEST(EncodingHelperTest, DecodesWithTheNamedPageWithoutByteOrderMarks) {
    std::u16string text;
    EncodingHelper::DetectEncoding(u"from.cp1251.php", std::vector<uint8_t>{0xC0, 0xE1, '!'}, text);
    EXPECT_EQ(text, u"\u0410\u0431!");
    // A UTF-8 mark read as Windows-1252 is three letters.
    EncodingHelper::DetectEncoding(u"from.windows-1252.php", std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 'A'}, text);
    EXPECT_EQ(text, u"\u00EF\u00BB\u00BFA");
    // The detector drops the mark and reads UTF-8.
    auto encoding =
        EncodingHelper::DetectEncoding(u"/t/a.php", std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, text);
    EXPECT_EQ(encoding->CodePage(), 65001);
    EXPECT_EQ(text, u"\u00E9");
}

TEST(ReadOnlySpanCharSetTest, AddsOnceAndFindsByView) {
    ReadOnlySpanCharSet set;
    EXPECT_TRUE(set.TryAdd(u"vendor"));
    EXPECT_FALSE(set.TryAdd(std::u16string(u"vendor")));
    EXPECT_EQ(set.TryAddRange(std::vector<std::u16string>{u"a", u"vendor", u"b", u"a"}), 2u);
    EXPECT_EQ(set.TryAddRange(std::vector<std::u16string>{}), 0u);

    std::shared_ptr<const ReadOnlySpanCharSet::Slots> slots;
    int32_t index = 7;
    const std::u16string path = u"x/vendor/y";
    ASSERT_TRUE(set.TryGetSlot(std::u16string_view(path).substr(2, 6), slots, index));
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ((*slots)[static_cast<std::size_t>(index)], u"vendor");
    EXPECT_FALSE(set.TryGetSlot(u"Vendor", slots, index)); // ordinal
    EXPECT_EQ(slots, nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(set.Contains(u"b"));
    EXPECT_FALSE(set.Contains(u""));
}

} // namespace

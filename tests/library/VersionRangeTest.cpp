#include "library/manual/model/VersionRange.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvale::php::manual::model;

namespace {

// Whether an entry with this "a" text exists in the PHP version major.minor.
bool Admits(std::u16string_view range, int major, int minor) {
    VersionRange r = VersionRange::Parse(range);
    return r.From.CompareTo(major, minor) <= 0 && r.To.CompareTo(major, minor) >= 0;
}

} // namespace

TEST(VersionRangeTest, PrefixesReadMajorAndMinorAndIgnoreTheRest) {
    struct Case {
        std::u16string_view text;
        int major, minor;
    } cases[] = {
        {u"8", 8, -1},   {u"8.1", 8, 1},     {u"8.1.2", 8, 1}, {u"8x", 8, -1},
        {u"8.", 8, -1},  {u"10.12", 10, 12}, {u"", -1, -1},    {u"*", -1, -1},
        {u"*8", -1, -1}, {u"CMARK", -1, -1}, {u" 8", -1, -1},  {u"99999999999", 2147483647, -1},
    };
    for (const auto& c : cases) {
        VersionPrefix p = VersionPrefix::Parse(c.text);
        EXPECT_EQ(p.Major, c.major) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(p.Minor, c.minor) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(VersionRangeTest, RangesAdmitTheVersionsBetweenTheirBounds) {
    struct Case {
        std::u16string_view range;
        int major, minor;
        bool admitted;
    } cases[] = {
        {u"CMARK 1.0-*", 5, 0, true}, {u"CMARK 1.0-*", 8, 4, true}, {u"cmark", 7, 4, true},  {u"5-7.4", 5, 0, true},
        {u"5-7.4", 7, 4, true},       {u"5-7.4", 7, 5, false},      {u"5-7.4", 8, 0, false}, {u"5-7.4", 4, 4, false},
        {u"8.0-", 8, 0, true},        {u"8.0-", 9, 3, true},        {u"8.0-", 7, 4, false},  {u"4-5", 4, 0, true},
        {u"4-5", 5, 6, true},         {u"4-5", 7, 0, false},        {u"5.6", 5, 6, true},    {u"5.6", 5, 5, false},
        {u"5.6", 7, 0, false},        {u"8.4-*", 8, 3, false},      {u"8.4-*", 8, 4, true},  {u"*-7.4", 7, 4, true},
        {u"*-7.4", 8, 0, false},      {u"7.1-8", 8, 5, true},       {u"7.1-8", 7, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Admits(c.range, c.major, c.minor), c.admitted)
            << std::string(c.range.begin(), c.range.end()) << " " << c.major << "." << c.minor;
}

TEST(VersionRangeTest, AnyOnlyWhenNeitherBoundNamesAVersion) {
    EXPECT_TRUE(VersionRange::Parse(u"").IsAny());
    EXPECT_TRUE(VersionRange::Parse(u"*").IsAny());
    EXPECT_TRUE(VersionRange::Parse(u"-").IsAny());
    EXPECT_TRUE(VersionRange::Parse(u"CMARK 1.0-*").IsAny());
    EXPECT_FALSE(VersionRange::Parse(u"8.0-").IsAny());
    EXPECT_FALSE(VersionRange::Parse(u"*-7.4").IsAny());
    EXPECT_EQ(VersionPrefix::Parse(u"8.1").CompareTo(8, 3), -2);
    EXPECT_EQ(VersionPrefix::Parse(u"8").CompareTo(7, 9), 1);
    EXPECT_EQ(VersionPrefix::Parse(u"8").CompareTo(8, 9), 0);
}

#include "nodes/projection/SpanUtils.h"

#include "text/Exceptions.h"
#include "text/LineBreaks.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"

#include <gtest/gtest.h>

namespace {

using quorvale::languageserver::utils::SpanUtils;
using quorvale::php::syntax::LineBreaks;
using quorvale::php::syntax::Span;
using Position = quorvale::text::LinePosition;
using Range = quorvale::text::LineRange;

// Two letters, a line feed, two letters.
const auto kLines = LineBreaks::Create(u"ab\ncd");

TEST(SpanUtilsTest, GetPosClampsLinesAndCharacters) {
    struct Case {
        int32_t line;
        int32_t character;
        int32_t offset;
    } cases[] = {
        {0, 0, 0},  {0, 2, 2},  {0, 9, 2}, // past the visible end: the end of the line, before its break
        {1, 1, 4},  {5, 0, 5},             // a line past the last gives the length
        {-1, 3, 0}, {1, -2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpanUtils::GetPos(c.line, c.character, *kLines), c.offset) << c.line << ":" << c.character;
}

// With its text at hand a "\r\n" is one break: a character past the end
// stops before the "\r", never between the two units.
TEST(SpanUtilsTest, GetPosStopsBeforeATwoUnitBreak) {
    auto plain = std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, u"ab\r\ncd\rx\n", 0);
    quorvale::text::snapshot::ReadOnlyTextSnap readOnly(u"ab\r\ncd\rx\n");
    const quorvale::php::syntax::ILineBreaks* tables[] = {plain.get(), &readOnly};
    for (const auto* lines : tables) {
        EXPECT_EQ(SpanUtils::GetPos(0, 9, *lines), 2);
        EXPECT_EQ(SpanUtils::GetPos(0, 3, *lines), 2);
        EXPECT_EQ(SpanUtils::GetPos(1, 9, *lines), 6); // a lone "\r" is one unit
        EXPECT_EQ(SpanUtils::GetPos(2, 9, *lines), 8);
        EXPECT_EQ(SpanUtils::GetPos(3, 9, *lines), 9); // the last line has no break
    }
}

TEST(SpanUtilsTest, ToPositionGivesTheEndForOffsetsAtOrPastTheEnd) {
    EXPECT_EQ(SpanUtils::ToLinePosition(0, *kLines), Position(0, 0));
    EXPECT_EQ(SpanUtils::ToLinePosition(3, *kLines), Position(1, 0));
    EXPECT_EQ(SpanUtils::ToLinePosition(5, *kLines), Position(1, 2));
    EXPECT_EQ(SpanUtils::ToLinePosition(10, *kLines), Position(1, 2));
    EXPECT_EQ(SpanUtils::ToLinePosition(-1, *kLines), Position(-1, 0));
}

TEST(SpanUtilsTest, RangesAndSpansConvertBothWays) {
    EXPECT_EQ(SpanUtils::ToLineRange(Span(1, 3), *kLines), Range(Position(0, 1), Position(1, 1)));
    EXPECT_TRUE(SpanUtils::ToLineRange(Span::Invalid(), *kLines).IsDefault());
    EXPECT_EQ(SpanUtils::ToSpan(Range(Position(0, 1), Position(1, 1)), *kLines), Span(1, 3));
    // An empty range is an empty span at its start, past a line's end at
    // that line's end.
    EXPECT_EQ(SpanUtils::ToSpan(Range(Position(0, 9), Position(0, 9)), *kLines), Span(2, 0));
    EXPECT_THROW(SpanUtils::ToSpan(Range(Position(1, 1), Position(0, 0)), *kLines),
                 quorvale::ArgumentOutOfRangeException);
}

} // namespace

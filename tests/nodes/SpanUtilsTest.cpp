#include "nodes/projection/SpanUtils.h"

#include "text/Exceptions.h"
#include "text/LineBreaks.h"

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
        {0, 0, 0},  {0, 2, 2},  {0, 9, 3}, // past the visible end: after the break, the start of line 1
        {1, 1, 4},  {5, 0, 5},             // a line past the last gives the length
        {-1, 3, 0}, {1, -2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpanUtils::GetPos(c.line, c.character, *kLines), c.offset) << c.line << ":" << c.character;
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
    // An empty range is an empty span at its start, even past a line's end.
    EXPECT_EQ(SpanUtils::ToSpan(Range(Position(0, 9), Position(0, 9)), *kLines), Span(3, 0));
    EXPECT_THROW(SpanUtils::ToSpan(Range(Position(1, 1), Position(0, 0)), *kLines),
                 quorvale::ArgumentOutOfRangeException);
}

} // namespace

#include "services/ProtocolSpanUtils.h"

#include "text/Exceptions.h"
#include "text/LineBreaks.h"

#include <gtest/gtest.h>

namespace {

using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::protocol::Range;
using quorvale::languageserver::utils::ProtocolSpanUtils;
using quorvale::php::syntax::LineBreaks;
using quorvale::php::syntax::Span;
using quorvale::text::LinePosition;
using quorvale::text::LineRange;

// Two letters, a line feed, two letters.
const auto kLines = LineBreaks::Create(u"ab\ncd");

// The protocol's form of offsets and spans is the line form, line first.
TEST(ProtocolSpanUtilsTest, OffsetsAndSpansTakeTheProtocolForm) {
    EXPECT_EQ(ProtocolSpanUtils::ToPosition(4, *kLines), Position(1, 1));
    EXPECT_EQ(ProtocolSpanUtils::ToPosition(-1, *kLines), Position(-1, 0));
    // A span is a start and a length: Span(1, 3) covers offsets 1 to 4, and offset 4 is the letter
    // d at (1, 1).
    EXPECT_EQ(ProtocolSpanUtils::ToRange(Span(1, 3), *kLines), Range(Position(0, 1), Position(1, 1)));
    EXPECT_TRUE(ProtocolSpanUtils::ToRange(Span::Invalid(), *kLines).IsDefault());
    EXPECT_EQ(ProtocolSpanUtils::GetPos(Position(0, 9), *kLines), 2); // the end of line 0, before its break
    EXPECT_EQ(ProtocolSpanUtils::ToSpan(Range(Position(0, 1), Position(1, 1)), *kLines), Span(1, 3));
    // The end at offset 0 lies before the start at offset 4, so no span can be made.
    EXPECT_THROW(ProtocolSpanUtils::ToSpan(Range(Position(1, 1), Position(0, 0)), *kLines),
                 quorvale::ArgumentOutOfRangeException);
}

TEST(ProtocolSpanUtilsTest, LineFormsRoundTrip) {
    // These conversions take no line breaks, so lines that kLines does not have pass through
    // unchanged.
    const LineRange range(LinePosition(2, 7), LinePosition(3, 1));
    EXPECT_EQ(ProtocolSpanUtils::ToProtocol(range), Range(Position(2, 7), Position(3, 1)));
    EXPECT_EQ(ProtocolSpanUtils::ToLineRange(ProtocolSpanUtils::ToProtocol(range)), range);
    EXPECT_EQ(ProtocolSpanUtils::ToLinePosition(Position(5, 0)), LinePosition(5, 0));
}

} // namespace

/*
 * Pins down how a Span checks its bounds, combines, overlaps, slices, compares and prints.
 * Rejected input is tested through `ParamOf`, which turns a failure into the name of the blamed
 * parameter, so one string comparison shows both that a call failed and which check fired first.
 * Spans are half-open: the end is start plus length and is not part of the span.
 */
#include "text/Exceptions.h"
#include "text/Span.h"

#include <gtest/gtest.h>

using quorvale::ArgumentOutOfRangeException;
using quorvale::php::syntax::Span;

namespace {

// Catches ArgumentOutOfRangeException alone; another exception type escapes and fails the calling
// test. A call that succeeds yields a text no parameter could be named by.
std::string ParamOf(auto&& f) {
    try {
        f();
    } catch (const ArgumentOutOfRangeException& e) {
        return e.ParamName();
    }
    return "<no failure>";
}

TEST(SpanTest, ConstructionChecksNameTheParameter) {
    EXPECT_EQ(ParamOf([] { Span(-1, 0); }), "start");
    EXPECT_EQ(ParamOf([] { Span(0, -1); }), "length");
    EXPECT_EQ(ParamOf([] { Span::FromBounds(5, 4); }), "length");
    EXPECT_EQ(ParamOf([] { Span::FromBounds(-1, 4); }), "start");
    // With both arguments bad the start is reported, which fixes the order of the checks.
    EXPECT_EQ(ParamOf([] { Span(-1, -1); }), "start");
    EXPECT_EQ(Span::FromBounds(3, 7), Span(3, 4));
}

TEST(SpanTest, InvalidSpan) {
    Span invalid = Span::Invalid();
    // The constructor refuses a length of -1, as `Span(0, -1)` shows above, so code can use this
    // value as a marker that no ordinary construction yields.
    EXPECT_EQ(invalid.Start(), 0);
    EXPECT_EQ(invalid.Length(), -1);
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid.ToString(), u"[0..-1)");
    EXPECT_TRUE(Span(0, 0).IsValid());
    EXPECT_TRUE(Span(0, 0).IsEmpty());
}

TEST(SpanTest, CombineKeepsArgumentOrder) {
    // Runs from the first start to the second end: 2 to 10 + 5 = 15, so length 13. Swapped, it
    // would run from 10 to 5, and the length of -5 is refused.
    EXPECT_EQ(Span::Combine(Span(2, 3), Span(10, 5)), Span(2, 13));
    EXPECT_EQ(ParamOf([] { Span::Combine(Span(10, 5), Span(2, 3)); }), "length");
}

TEST(SpanTest, OverlapAndIntersection) {
    struct Case {
        Span a, b;
        bool overlaps, intersects;
    };
    const Case cases[] = {
        {Span(0, 5), Span(5, 3), false, true},  // adjacent
        {Span(3, 0), Span(0, 5), false, true},  // empty inside
        {Span(0, 5), Span(3, 0), false, true},  //
        {Span(0, 5), Span(4, 3), true, true},   // one shared unit
        {Span(0, 5), Span(6, 1), false, false}, // apart
        {Span(0, 0), Span(0, 0), false, true},  // two empties at one point
    };
    for (const auto& c : cases) {
        // Overlapping needs a shared unit, while intersecting needs just a shared boundary: [0..5)
        // and [5..8) meet at 5 but have no unit in common.
        EXPECT_EQ(c.a.OverlapsWith(c.b), c.overlaps) << c.a.ToUtf8String() << " " << c.b.ToUtf8String();
        EXPECT_EQ(c.a.IntersectsWith(c.b), c.intersects) << c.a.ToUtf8String() << " " << c.b.ToUtf8String();
    }
}

TEST(SpanTest, SliceChecksInOrder) {
    Span s(10, 5);
    // An offset equal to the length is still valid and gives an empty span at the end, 10 + 5 =
    // 15.
    EXPECT_EQ(s.Slice(5, 0), Span(15, 0));
    EXPECT_EQ(s.Slice(1, 3), Span(11, 3));
    EXPECT_EQ(ParamOf([&] { s.Slice(6, 0); }), "offset");
    EXPECT_EQ(ParamOf([&] { s.Slice(-1, 0); }), "offset");
    EXPECT_EQ(ParamOf([&] { s.Slice(0, -1); }), "count");
    EXPECT_EQ(ParamOf([&] { s.Slice(-1, -1); }), "offset");
    // Offset 2 is fine but leaves 3 of the 5 units, so the count of 4 is blamed.
    EXPECT_EQ(ParamOf([&] { s.Slice(2, 4); }), "count");
}

TEST(SpanTest, EqualityAndHash) {
    EXPECT_EQ(Span(3, 4), Span(3, 4));
    EXPECT_NE(Span(3, 4), Span(4, 3));
    EXPECT_EQ(Span(3, 4).Hash(), std::size_t(3 ^ 4));
    EXPECT_EQ(Span(7, 8).ToString(), u"[7..15)");
}

} // namespace

/*
 * Pins down how a 64-bit type mask behaves as a plain value: the low 62 bits name types, and the
 * flag bits above them change meaning but never the count. Each test builds masks from raw
 * numbers, so no type table is involved. Mixed is a value of its own, with its own count, text and
 * hash.
 */
#include "types/TypeRefMask.h"

#include <gtest/gtest.h>

namespace {

using quorvale::php::nodes::typeref::TypeRefMask;

TEST(TypeRefMaskTest, CountSingleTypeAndFlags) {
    struct Case {
        uint64_t value;
        int32_t count;
        bool single;
    };
    // 0b1011 sets bits 0, 1 and 3 and counts 3. Mixed does not count its bits but answers
    // 2147483647, the largest int32_t.
    const Case cases[] = {
        {0, 0, false},
        {TypeRefMask::IsHintBit, 0, false},
        {TypeRefMask::IncludesSubclassesBit, 0, false},
        {1ull << 5, 1, true},
        {(1ull << 5) | TypeRefMask::FlagsMask, 1, true},
        {0b1011, 3, false},
        {TypeRefMask::TypeBitsMask, 62, false},
        {TypeRefMask::MixedValue, 2147483647, false},
    };
    for (const Case& c : cases) {
        const TypeRefMask mask(c.value);
        EXPECT_EQ(mask.Count(), c.count) << c.value;
        EXPECT_EQ(mask.IsSingleType(), c.single) << c.value;
    }
    // All type bits without the flags is not mixed.
    EXPECT_FALSE(TypeRefMask(TypeRefMask::TypeBitsMask).IsMixed());
    EXPECT_TRUE(TypeRefMask(TypeRefMask::IsHintBit).IsVoid());
}

TEST(TypeRefMaskTest, DebugText) {
    EXPECT_EQ(TypeRefMask(0b1001 | TypeRefMask::IsHintBit).ToString(), u"0,3 (hint)");
    EXPECT_EQ(TypeRefMask(0).ToString(), u"void");
    EXPECT_EQ(TypeRefMask(TypeRefMask::IsHintBit).ToString(), u"void (hint)");
    EXPECT_EQ(TypeRefMask::Mixed().ToString(), u"mixed");
    // Bits print in ascending order, whichever was set first, and the subclasses flag leaves no
    // trace in the text.
    EXPECT_EQ(TypeRefMask((1ull << 61) | (1ull << 10) | TypeRefMask::IncludesSubclassesBit).ToString(), u"10,61");
}

TEST(TypeRefMaskTest, UnionEqualityAndHash) {
    constexpr TypeRefMask a(0x1), b(0x8000000000000002ull);
    static_assert((a | b).Value == 0x8000000000000003ull);
    static_assert(TypeRefMask::BitwiseOr()(a, b) == (a | b));
    // Both results fit XOR-folding the two 32-bit halves: 1 ^ 2 = 3, and equal halves cancel to 0.
    EXPECT_EQ(TypeRefMask(0x0000000100000002ull).GetHashCode(), 3);
    EXPECT_EQ(TypeRefMask::Mixed().GetHashCode(), 0);
    EXPECT_NE(a, b);
}

} // namespace

#include "text/Hex.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace quorvale::text;

namespace {

TEST(HexTest, HexDigitValueAcceptsOnlyHexDigits) {
    EXPECT_EQ(HexDigitValue(u'0'), 0);
    EXPECT_EQ(HexDigitValue(u'9'), 9);
    EXPECT_EQ(HexDigitValue(u'a'), 10);
    EXPECT_EQ(HexDigitValue(u'F'), 15);
    // A byte above 0x7F read from a signed char must not pass as a digit.
    for (char32_t c : {U'/', U':', U'@', U'G', U'`', U'g', U'\uFF10', char32_t(static_cast<char>(0xC1))})
        EXPECT_EQ(HexDigitValue(c), -1) << static_cast<uint32_t>(c);
}

} // namespace

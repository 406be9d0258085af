/*
 * Checks that the test for certain emptiness answers true for a null pointer and an empty vector,
 * but false for a sequence that has no size to read.
 */
#include "types/EnumerationUtils.h"

#include <gtest/gtest.h>

#include <forward_list>
#include <ranges>
#include <vector>

namespace {

using quorvale::php::controlflow::EnumerationUtils;

TEST(IsEmptyForSureTest, OnlyKnownSizesAnswerWithoutWalking) {
    const std::vector<int>* absent = nullptr;
    const std::vector<int> empty;
    const std::vector<int> one{1};
    EXPECT_TRUE(EnumerationUtils::IsEmptyForSure(absent));
    EXPECT_TRUE(EnumerationUtils::IsEmptyForSure(&empty));
    EXPECT_FALSE(EnumerationUtils::IsEmptyForSure(&one));

    // Lazily produced: no items, yet not known to be empty without a walk.
    int walked = 0;
    auto lazy = empty | std::views::filter([&walked](int) { return ++walked > 0; });
    EXPECT_FALSE(EnumerationUtils::IsEmptyForSure(&lazy));
    // std::forward_list has no size(), so even this empty one gets false; false means only that
    // emptiness is not known.
    const std::forward_list<int> unsized;
    EXPECT_FALSE(EnumerationUtils::IsEmptyForSure(&unsized));
    EXPECT_EQ(walked, 0);
}

} // namespace

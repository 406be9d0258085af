// The process-wide cache of parsed patterns.
#include "pcre/RegexCache.h"
#include "pcre/Regex.h"
#include "pcre/RegexParseException.h"
#include "pcre/RegexParser.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace rx = ferntide::library::regularexpressions;

namespace {

// Numbered("fill", 3) gives u"/fill3/". Distinct numbers give distinct patterns, and so distinct
// cache keys.
std::u16string Numbered(const char* prefix, int i) {
    return quorvale::text::Utf8ToUtf16(std::string("/") + prefix + std::to_string(i) + "/");
}

// The options must equal those the one-argument Regex constructor stores under. With others, the
// checks for absence would pass whatever the cache held.
rx::CachedCodeEntryKey Key(const std::u16string& pattern) {
    return {pattern, rx::RegexOptions::CultureInvariant};
}

TEST(RegexCacheTest, AValidPatternIsParsedOnceAndARejectedOneEveryTime) {
    // The counter runs on for the whole process, so the checks compare differences, not totals.
    auto before = rx::RegexParser::ParsesPerformed();
    rx::Regex first(u"/cache-once(a)/");
    rx::Regex second(u"/cache-once(a)/");
    EXPECT_EQ(rx::RegexParser::ParsesPerformed() - before, 1u);
    EXPECT_EQ(second.Tree().CapCount(), 2);

    // Other options are another key.
    rx::Regex other(u"/cache-once(a)/", rx::RegexOptions::IgnoreCase, rx::Regex::InfiniteMatchTimeout, true);
    EXPECT_EQ(rx::RegexParser::ParsesPerformed() - before, 2u);

    before = rx::RegexParser::ParsesPerformed();
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(rx::Regex(u"/cache-bad(/"), rx::RegexParseException);
    EXPECT_EQ(rx::RegexParser::ParsesPerformed() - before, 2u);
    EXPECT_FALSE(rx::RegexCache::Instance().Contains(Key(u"/cache-bad(/")));

    // Without the cache every construction parses.
    before = rx::RegexParser::ParsesPerformed();
    // This pattern and these options were already cached by the first construction, so a count of
    // 1 shows that the lookup was skipped.
    rx::Regex uncached(u"/cache-once(a)/", rx::RegexOptions::CultureInvariant, rx::Regex::InfiniteMatchTimeout, false);
    EXPECT_EQ(rx::RegexParser::ParsesPerformed() - before, 1u);
}

TEST(RegexCacheTest, KeepsAtMost256AndEvictsTheLeastRecentlyStoredOrFound) {
    auto& cache = rx::RegexCache::Instance();
    // Filling all 256 places pushes out whatever earlier tests left in the shared cache, so fill0
    // is now the oldest entry.
    for (int i = 0; i < 256; ++i)
        rx::Regex(Numbered("fill", i));
    EXPECT_EQ(cache.Count(), 256u);

    // After this hit fill1 is the oldest entry, so storing extra0 drops fill1 and leaves fill0 and
    // fill2.
    rx::Regex found(Numbered("fill", 0)); // a hit makes the entry young again
    rx::Regex(Numbered("extra", 0));

    EXPECT_EQ(cache.Count(), 256u);
    EXPECT_TRUE(cache.Contains(Key(Numbered("fill", 0))));
    EXPECT_FALSE(cache.Contains(Key(Numbered("fill", 1))));
    EXPECT_TRUE(cache.Contains(Key(Numbered("fill", 2))));
    EXPECT_TRUE(cache.Contains(Key(Numbered("extra", 0))));
}

} // namespace

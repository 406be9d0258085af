/*
 * Checks which relative paths a set of exclusion globs covers, from the smallest piece upwards.
 * One glob becomes a matcher that walks a path segment by segment, with wildcards and character
 * classes decided inside a segment. The collection combines base names with added globs and
 * answers for one path, and the last test applies it to a whole list of files. Most expectations
 * sit in tables of input and verdict, so a further rule can be pinned by adding a row.
 */
#include "services/ExcludeCollection.h"
#include "services/SubPathMatchFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorvale::php::languageserver::utils::CharacterRange;
using quorvale::php::languageserver::utils::ExcludeCollection;
using quorvale::php::languageserver::utils::ExcludeCollectionExtensions;
using quorvale::php::languageserver::utils::SubPathMatcher;
using quorvale::php::languageserver::utils::SubPathMatchFactory;

// Each UTF-16 unit becomes one char, so text beyond ASCII would be mangled. The tables hold ASCII
// only and the result goes into failure messages, never into a comparison.
std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

TEST(SubPathMatchFactoryTest, GlobsAgainstRelativePaths) {
    struct Case {
        std::u16string_view pattern;
        std::u16string_view path;
        bool matches;
    } cases[] = {
        // Every path.
        {u"**", u"a/b.php", true},
        {u"**/*", u"x", true},
        {u"/", u"deep/er/file", true},
        {u"  **  ", u"a", true}, // trimmed
        // A name as a run of whole segments, anywhere.
        {u"**/vendor", u"vendor/x.php", true},
        {u"**/vendor", u"a/vendor/b/c.php", true},
        {u"**/vendor", u"a/myvendor/c.php", false},
        {u"**/vendor", u"a\\vendor", true},   // backslash separates too
        {u"**/vendor", u"a/Vendor/x", false}, // exact case
        {u"**/a\\b", u"x/a\\b/y", true},      // the name may hold a backslash
        // Segment by segment; a pattern that runs out first still matches.
        {u"src/*.php", u"src/a.php", true},
        {u"src/*.php", u"src/a.php/b", true},
        {u"src/*.php", u"src", false},
        {u"src/*.php", u"lib/a.php", false},
        {u"src/**/test?.php", u"src/x/y/test1.php", true},
        {u"src/**/test?.php", u"src/test1.php", true}, // "**" may stand for no segment
        {u"src/**/test?.php", u"src/x/test12.php", false},
        {u"src/**", u"src", true},
        {u"a/", u"a/b", true},    // trailing separators are cut
        {u"a//b", u"a/b", false}, // a doubled separator is an empty segment, which never matches
        {u"/a", u"a", false},
        {u"*", u"", false}, // an empty path segment fails any segment pattern
        // Character classes.
        {u"[!a-c]x", u"dx", true},
        {u"[!a-c]x", u"bx", false},
        {u"[a-c]x", u"bx", true},
        {u"[xyz].php", u"y.php", true},
        {u"[q]", u"q", true},
        {u"f[o]o", u"foo", true}, // a class inside a segment
        {u"[ab", u"[ab", true},   // no "]": an ordinary "["
        {u"a*b*c", u"aXXbYYc", true},
        {u"a*b", u"ab", true},
        {u"a*", u"a", true},
        {u"*.php", u"a.phpx", false},
    };
    for (const Case& c : cases) {
        SubPathMatcher matcher;
        // A refused pattern ends the whole test, since the next line would call a matcher that was
        // never filled. A wrong verdict is only recorded, and the remaining rows still run.
        ASSERT_TRUE(SubPathMatchFactory::TryCreateMatcher(c.pattern, matcher)) << Narrow(c.pattern);
        EXPECT_EQ(matcher(c.path), c.matches) << Narrow(c.pattern) << " ~ " << Narrow(c.path);
    }
    // A pattern that is empty, or empty once trimmed, is reported through the return value instead
    // of becoming a matcher that accepts everything.
    SubPathMatcher none;
    EXPECT_FALSE(SubPathMatchFactory::TryCreateMatcher(u"", none));
    EXPECT_FALSE(SubPathMatchFactory::TryCreateMatcher(u" \t ", none));
}

// Without remembering failed starts these take exponential time.
TEST(SubPathMatchFactoryTest, GlobsWithManyWildcardsStayPolynomial) {
    std::u16string pattern, path;
    for (int i = 0; i < 12; ++i)
        pattern += u"**/a/";
    pattern += u"b";
    for (int i = 0; i < 80; ++i)
        path += u"a/";
    path += u"c";
    SubPathMatcher matcher;
    ASSERT_TRUE(SubPathMatchFactory::TryCreateMatcher(pattern, matcher));
    EXPECT_FALSE(matcher(path));
    // Swapping the final "c" for "b" makes the same pattern match, which shows that the refusal
    // above comes from the last segment and not from a search given up early.
    EXPECT_TRUE(matcher(path.substr(0, path.size() - 1) + u"b"));

    // The same trap inside one segment: fifteen "a*" can split 300 letters in countless ways, and
    // without a "b" in the text all of them fail.
    std::u16string stars;
    for (int i = 0; i < 15; ++i)
        stars += u"a*";
    EXPECT_FALSE(SubPathMatchFactory::SegmentMatches(stars + u"b", std::u16string(300, u'a')));
    EXPECT_TRUE(SubPathMatchFactory::SegmentMatches(stars + u"b", std::u16string(300, u'a') + u"b"));
}

TEST(SubPathMatchFactoryTest, SegmentsAndClasses) {
    using Segments = std::vector<std::u16string_view>;
    // Only trailing separators are cut. Leading and doubled ones leave empty segments, and even ""
    // or "///" gives one empty segment rather than none.
    EXPECT_EQ(SubPathMatchFactory::EnumerateSegmentsShort(u"a/b\\c//"), (Segments{u"a", u"b", u"c"}));
    EXPECT_EQ(SubPathMatchFactory::EnumerateSegmentsShort(u"/a//b"), (Segments{u"", u"a", u"", u"b"}));
    EXPECT_EQ(SubPathMatchFactory::EnumerateSegmentsShort(u""), (Segments{u""}));
    EXPECT_EQ(SubPathMatchFactory::EnumerateSegmentsShort(u"///"), (Segments{u""}));

    CharacterRange range;
    std::size_t length = 0;
    ASSERT_TRUE(CharacterRange::Parse(u"[!a-c]x", range, length));
    // The length counts the brackets and the "!", so matching goes on at index 6, the "x".
    EXPECT_EQ(length, 6u);
    EXPECT_TRUE(range.Negated && range.IsRange);
    EXPECT_FALSE(range.Matches(u'a'));
    EXPECT_TRUE(range.Matches(u'd'));
    // The same object is parsed into again, so Parse has to overwrite the negation left by
    // "[!a-c]"; a stale one would turn both answers below around.
    ASSERT_TRUE(CharacterRange::Parse(u"[a-]", range, length)); // not a range: a set of two
    EXPECT_TRUE(range.Matches(u'-'));
    EXPECT_FALSE(range.Matches(u'b'));
    EXPECT_FALSE(CharacterRange::Parse(u"[]", range, length)); // two characters are no class
    EXPECT_FALSE(CharacterRange::Parse(u"[abc", range, length));
}

TEST(ExcludeCollectionTest, NamesMatchersAndBraces) {
    ExcludeCollection exclusions(ExcludeCollection::DefaultIgnoredNames());
    EXPECT_TRUE(exclusions.IsExcluded(u"node_modules/x/index.php"));
    EXPECT_TRUE(exclusions.IsExcluded(u"a\\.git\\config"));
    EXPECT_FALSE(exclusions.IsExcluded(u"a/.Git/config")); // names compare exactly
    EXPECT_FALSE(exclusions.IsExcluded(u"src/a.php"));

    // Useless entries are mixed in on purpose. If "{,}" or "" became a pattern that matches
    // everything, the rows that expect false would fail.
    exclusions.AddExcludes({u"**/vendor/", u"{build,dist}/out", u"{,}", u"cache{", u".", u"..", u"", u"**/*.tmp"});
    struct Case {
        std::u16string_view path;
        bool excluded;
    } cases[] = {
        {u"vendor/x.php", true},                              // name set ("**/vendor/" lost its trailing "/")
        {u"a/vendor/b/c.php", true},                          // anywhere
        {u"a/myvendor/c.php", false}, {u"build/out/x", true}, // "{build,dist}/out" is build/out and dist/out
        {u"dist/out", true},          {u"build", false},       {u"cache/x", false}, // an unclosed "{" adds nothing
        {u"a/b.tmp", true},           {u"a/b.tmp.php", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exclusions.IsExcluded(c.path), c.excluded) << Narrow(c.path);

    // Back to the base names; a rebuild is one change.
    exclusions.Clear();
    // Clear drops what AddExcludes brought in but keeps the names given to the constructor.
    EXPECT_FALSE(exclusions.IsExcluded(u"vendor/x.php"));
    EXPECT_TRUE(exclusions.IsExcluded(u".idea/workspace.xml"));
    exclusions.Rebuild(std::vector<std::u16string>{u"tests/**"});
    EXPECT_TRUE(exclusions.IsExcluded(u"tests/a/b.php"));
    EXPECT_TRUE(exclusions.IsExcluded(u".vscode/settings.json"));

    // Without constructor names there is no built-in exclusion, so even ".git" passes.
    ExcludeCollection empty;
    EXPECT_FALSE(empty.IsExcluded(u".git/config"));
}

TEST(ExcludeCollectionTest, ExcludeKeepsTheKeptFileAndFilesOutsideTheWorkspace) {
    ExcludeCollection exclusions;
    exclusions.AddExclude(u"**/vendor");
    // Of the two files under "/w/vendor" only b.php goes, because kept.php is the file named as
    // kept. The others stay in their input order.
    const std::vector<std::u16string> files{u"/w/src/a.php", u"/w/vendor/b.php", u"/other/vendor/c.php",
                                            u"/w/vendor/kept.php", u"/w/src/d.php"};
    auto relative = [](std::u16string_view path) -> std::optional<std::u16string> {
        if (path.substr(0, 3) != u"/w/")
            return std::nullopt;
        return std::u16string(path.substr(3));
    };
    std::vector<std::u16string> kept;
    for (const auto& file : ExcludeCollectionExtensions::Exclude(files, relative, exclusions, u"/w/vendor/kept.php"))
        kept.push_back(file);
    EXPECT_EQ(kept, (std::vector<std::u16string>{u"/w/src/a.php", u"/other/vendor/c.php", u"/w/vendor/kept.php",
                                                 u"/w/src/d.php"}));
}

} // namespace

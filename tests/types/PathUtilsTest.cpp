/*
 * Runs tables of sample paths and file addresses through the functions of PathUtils and compares
 * the results with fixed expectations, so that a new edge case is usually one more row. The
 * address rows take the same text through the quick slice, the buffered overload and the plain
 * overload, which have to agree. The segment tests cover comparison by whole path parts, and the
 * name tests cover splitting off the last part and its extension. Those tests work on text alone;
 * the link test builds real folders and symbolic links in a temporary folder that is removed
 * afterwards.
 */
#include "types/PathUtils.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using quorvale::php::controlflow::PathUtils;
using quorvale::text::StringComparison;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
namespace fs = std::filesystem;

constexpr auto Ordinal = StringComparison::Ordinal;
constexpr auto IgnoreCase = StringComparison::OrdinalIgnoreCase;

// Both sides of a comparison become UTF-8 strings, so views are compared by content and a failure
// prints readable text.
std::string U8(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

TEST(PathUtilsTest, TrimFileSchemeFindsTheLocalPath) {
    struct Case {
        const char16_t* text;
        const char16_t* expected;
        bool fastPath; // found without the decoder
    };
    const Case cases[] = {
        {u"file:///C:/work/a.php", u"C:/work/a.php", true},
        {u"file:///home/a.php", u"/home/a.php", true},
        {u"file:///x?y#z", u"/x", true},
        {u"file:///x#y?z", u"/x", true},
        {u"file:///", u"/", true},
        {u"/home/a.php", u"/home/a.php", true},
        {u"C:\\work\\a.php", u"C:\\work\\a.php", true},
        {u"", u"", true},
        {u"file:///home/a%20b.php", u"/home/a b.php", false},
        {u"file:///home/%C3%A4.php", u"/home/\u00e4.php", false},
        {u"file:///home/a%23b.php?q", u"/home/a#b.php", false},
        {u"FILE:///home/a.php", u"/home/a.php", false},
        {u"File:///home/a%25.php", u"/home/a%.php", false},
        {u"file://localhost/home/a.php", u"/home/a.php", false},
        // Not this machine's file, and not a file at all: left as it is.
        {u"file://server/share/a.php", u"file://server/share/a.php", false},
        {u"untitled:Untitled-1", u"untitled:Untitled-1", true},
        {u"phpmanual://php/strlen.php", u"phpmanual://php/strlen.php", false},
        {u"a-very-long-scheme-name://x/y", u"a-very-long-scheme-name://x/y", true},
    };
    for (const Case& c : cases) {
        std::u16string_view text = c.text;
        // Neither 0 nor a length found in the table, so a call that leaves its outputs unset is
        // noticed.
        std::size_t start = 99, length = 99;
        bool fast = PathUtils::TryTrimLocalPath(text, start, length);
        EXPECT_EQ(fast, c.fastPath) << U8(text);
        if (!fast) {
            // A refused quick pass still has to report the whole text as its range.
            EXPECT_EQ(start, 0u) << U8(text);
            EXPECT_EQ(length, text.size()) << U8(text);
        }
        std::u16string decoded;
        // A decoded path such as "/home/a b.php" is no slice of the input, so the view needs the
        // buffer to outlive it.
        std::u16string_view path = PathUtils::TrimFileScheme(text, decoded);
        EXPECT_EQ(U8(path), U8(c.expected)) << U8(text);
        if (fast) { // a slice of the text itself
            EXPECT_TRUE(path.empty() || (path.data() >= text.data() && path.data() <= text.data() + text.size()));
        }
        EXPECT_EQ(U8(PathUtils::TrimFileScheme(text)), U8(c.expected)) << U8(text);
    }
}

TEST(PathUtilsTest, SegmentsAndComparisons) {
    // Shared by all rows on purpose: the "c" left by "/a/b/c" would show up in the next row,
    // "/a/bc/d", if a failed match did not clear it.
    std::u16string relative = u"stale";
    struct SubPath {
        const char16_t* root;
        const char16_t* path;
        StringComparison comparison;
        bool expected;
        const char16_t* relative;
    };
    // A root matches by whole segments, so "/a/b" does not contain "/a/bc/d", and the doubled
    // slash in "/a//b" counts as an empty segment that "/a/b/c" lacks. Slash and backslash are
    // equal when matching, but the relative rest keeps its own: "c\d". An empty root returns the
    // path untouched, scheme included.
    const SubPath subPaths[] = {
        {u"/a/b/", u"file:///a/b/c/d.php", Ordinal, true, u"c/d.php"},
        {u"/a/b", u"/a/b", Ordinal, true, u""},
        {u"/a/b", u"/a/b/", Ordinal, true, u""},
        {u"file:///a/b", u"/a/b/c", Ordinal, true, u"c"},
        {u"/a/b", u"/a/bc/d", Ordinal, false, u""},
        {u"a/b", u"/a/b/c", Ordinal, false, u""},
        {u"/a/b", u"a/b/c", Ordinal, false, u""},
        {u"/A/b", u"/a/B/c", Ordinal, false, u""},
        {u"/A/b", u"/a/B/c", IgnoreCase, true, u"c"},
        {u"\\a\\b", u"/a/b/c\\d", Ordinal, true, u"c\\d"},
        {u"/a//b", u"/a/b/c", Ordinal, false, u""},
        {u"/a/b c", u"file:///a/b%20c/d.php", Ordinal, true, u"d.php"},
        {u"/a/b/c/d", u"/a/b", Ordinal, false, u""},
        {u"", u"file:///x/y", Ordinal, true, u"file:///x/y"},
    };
    for (const SubPath& c : subPaths) {
        EXPECT_EQ(PathUtils::IsSubPath(c.root, c.path, relative, c.comparison), c.expected)
            << U8(c.root) << " in " << U8(c.path);
        EXPECT_EQ(U8(relative), U8(c.relative)) << U8(c.root) << " in " << U8(c.path);
    }

    // Trailing slash, scheme and kind of separator do not matter; a leading slash does, and a mere
    // prefix is not equal in either direction.
    EXPECT_TRUE(PathUtils::IsEqual(u"/a/b", u"/a/b/", Ordinal));
    EXPECT_TRUE(PathUtils::IsEqual(u"/a/b", u"file:///a/b", Ordinal));
    EXPECT_TRUE(PathUtils::IsEqual(u"/a/b", u"\\a\\b", Ordinal));
    EXPECT_FALSE(PathUtils::IsEqual(u"/a/b", u"/a/b/c", Ordinal));
    EXPECT_FALSE(PathUtils::IsEqual(u"/a/b/c", u"/a/b", Ordinal));
    EXPECT_FALSE(PathUtils::IsEqual(u"/a/B", u"/a/b", Ordinal));
    EXPECT_TRUE(PathUtils::IsEqual(u"/a/B", u"/a/b", IgnoreCase));
    EXPECT_FALSE(PathUtils::IsEqual(u"a/b", u"/a/b", Ordinal));

    std::vector<std::string> segments;
    // The address becomes "/a//b c/": the leading slash yields an empty first segment, the doubled
    // one an empty third, and the trailing one yields none.
    for (auto pieces = PathUtils::EnumerateSegments(u"file:///a//b%20c/"); pieces.MoveNext();)
        segments.push_back(U8(pieces.Current()));
    EXPECT_EQ(segments, (std::vector<std::string>{"", "a", "", "b c"}));
    // The enumerator keeps its decoded text when it moves.
    auto moved = PathUtils::EnumerateSegments(u"file:///%C3%A4/x");
    // The decoded "/ä/x" is short enough for a string to hold inside its own object, so a view
    // into the old enumerator would not survive this move.
    auto target = std::move(moved);
    // The first step lands on the empty segment before the leading slash, the second on the
    // decoded name.
    ASSERT_TRUE(target.MoveNext() && target.MoveNext());
    EXPECT_EQ(U8(target.Current()), "\u00e4");

    struct Index {
        const char16_t* path;
        const char16_t* segment;
        StringComparison comparison;
        std::ptrdiff_t expected;
    };
    // The result is the offset of the first character of a whole-segment match, or -1. In
    // "/x/vendorx/vendor/y" the text at 3 is refused because an x follows it, and the match is at
    // 11. The segment may span several parts, as "a/b" does, but an empty one is not found.
    const Index indexes[] = {
        {u"/x/vendorx/vendor/y", u"vendor", Ordinal, 11},
        {u"vendor/y", u"vendor", Ordinal, 0},
        {u"/x/vendor", u"vendor", Ordinal, 3},
        {u"/x\\vendor\\y", u"vendor", Ordinal, 3},
        {u"/x/avendor/vendora", u"vendor", Ordinal, -1},
        {u"/x/Vendor/y", u"vendor", Ordinal, -1},
        {u"/x/Vendor/y", u"vendor", IgnoreCase, 3},
        {u"/x/y", u"", Ordinal, -1},
        {u"", u"x", Ordinal, -1},
        {u"/a/b/c", u"a/b", Ordinal, 1},
    };
    for (const Index& c : indexes)
        EXPECT_EQ(PathUtils::IndexOfPathSegment(c.path, c.segment, c.comparison), c.expected) << U8(c.path);

    struct Suffix {
        const char16_t* path;
        const char16_t* suffix;
        StringComparison comparison;
        bool expected;
    };
    // Suffixes match whole segments from the end, so "b/c.php" does not fit "/a/bb/c.php". A
    // leading slash in the suffix does not anchor it: "b/c.php" ends with "/b/c.php". An empty
    // suffix fits.
    const Suffix suffixes[] = {
        {u"/a/b/c.php", u"b/c.php", Ordinal, true},     {u"/a/b/c.php", u"x/c.php", Ordinal, false},
        {u"/a/b/c.php", u"c.php", Ordinal, true},       {u"/a/b/c.php", u"/b/c.php", Ordinal, true},
        {u"b/c.php", u"/b/c.php", Ordinal, true},       {u"/a/bb/c.php", u"b/c.php", Ordinal, false},
        {u"/a/b/c.php", u"B\\C.PHP", IgnoreCase, true}, {u"/a/b/c.php", u"B/c.php", Ordinal, false},
        {u"c.php", u"b/c.php", Ordinal, false},         {u"/a/b/c.php", u"", Ordinal, true},
    };
    for (const Suffix& c : suffixes)
        EXPECT_EQ(PathUtils::EndsWithPath(c.path, c.suffix, c.comparison), c.expected)
            << U8(c.path) << " ends with " << U8(c.suffix);
}

TEST(PathUtilsTest, NamesOfFilesAndFolders) {
    struct Case {
        const char16_t* path;
        const char16_t* fileName;
        const char16_t* directory;
        const char16_t* withoutExtension;
        const char16_t* trimmedExtension;
    };
    // Only the last dot of the last part starts an extension: "y.tar.gz" keeps "y.tar", the dot in
    // "/a.b/c" is ignored, and ".env" is all extension, leaving an empty name. A trailing slash
    // means an empty file name.
    const Case cases[] = {
        {u"/a/b/c.php", u"c.php", u"/a/b", u"c", u"/a/b/c"},
        {u"/a", u"a", u"", u"a", u"/a"},
        {u"a", u"a", u"", u"a", u"a"},
        {u"a/b", u"b", u"a", u"b", u"a/b"},
        {u"/a/.env", u".env", u"/a", u"", u"/a/"},
        {u"/a.b/c", u"c", u"/a.b", u"c", u"/a.b/c"},
        {u"c:\\x\\y.tar.gz", u"y.tar.gz", u"c:\\x", u"y.tar", u"c:\\x\\y.tar"},
        {u"/a/b/", u"", u"/a/b", u"", u"/a/b/"},
        {u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U8(PathUtils::GetFileName(c.path)), U8(c.fileName)) << U8(c.path);
        EXPECT_EQ(U8(PathUtils::GetDirectoryName(c.path)), U8(c.directory)) << U8(c.path);
        EXPECT_EQ(U8(PathUtils::GetFileNameWithoutExtension(c.path)), U8(c.withoutExtension)) << U8(c.path);
        EXPECT_EQ(U8(PathUtils::TrimExtension(c.path)), U8(c.trimmedExtension)) << U8(c.path);
    }
    EXPECT_EQ(U8(PathUtils::TrimSlash(u"/a/b/\\/")), "/a/b");
    // The root is not spared: nothing but slashes trims to empty text.
    EXPECT_EQ(U8(PathUtils::TrimSlash(u"///")), "");
    EXPECT_EQ(U8(PathUtils::TrimSlash(u"a")), "a");
}

// Owns a scratch folder named after the process id, so test processes running side by side do not
// collide. Keep one alive at a time within a process, since a second would get the same name and
// empty the first.
class TempFolder {
public:
    TempFolder() : root_(fs::temp_directory_path() / ("qv-pathutils-" + std::to_string(::getpid()))) {
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~TempFolder() {
        // The overload with an error code keeps a failed cleanup from throwing out of the
        // destructor, which would end the program. Links are removed themselves, not followed, so
        // the loops do no harm.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

TEST(PathUtilsTest, TryResolveLinkTargetFollowsLinksToFolders) {
    TempFolder temp;
    const fs::path& root = temp.Root();
    fs::create_directories(root / "real" / "inner");
    std::ofstream(root / "real" / "file.php") << "<?php";
    fs::create_directory_symlink(root / "real", root / "to-folder");
    fs::create_directory_symlink(root / "to-folder", root / "to-link"); // a chain of two
    fs::create_symlink(root / "real" / "file.php", root / "to-file");
    fs::create_directory_symlink(root / "missing", root / "dangling");
    // A link may be created before its target exists, which is what lets the two point at each
    // other.
    fs::create_directory_symlink(root / "loop-b", root / "loop-a");
    fs::create_directory_symlink(root / "loop-a", root / "loop-b");

    // The temporary folder may itself be reached through a link, so the expected path is resolved
    // as well.
    const std::u16string real = Utf8ToUtf16(fs::canonical(root / "real").string());
    struct Case {
        const char* name;
        bool expected;
    };
    // Only a link that finally ends at an existing folder counts; "real" is a folder but no link,
    // so it gives false. "to-link" has to yield the real folder, not the "to-folder" link in
    // between.
    const Case cases[] = {
        {"to-folder", true}, {"to-link", true}, {"to-file", false},       {"dangling", false},
        {"loop-a", false},   {"real", false},   {"real/file.php", false}, {"nothing-here", false},
    };
    for (const Case& c : cases) {
        // Refilled for each row, so a failing call has to empty it to pass.
        std::u16string target = u"stale";
        EXPECT_EQ(PathUtils::TryResolveLinkTarget(Utf8ToUtf16((root / c.name).string()), target), c.expected) << c.name;
        EXPECT_EQ(U8(target), c.expected ? U8(real) : "") << c.name;
    }
}

} // namespace

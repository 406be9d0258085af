/*
 * Checks the static helpers that classify paths and URIs, change or read parts of them, and give a
 * file's last write time. The classification tests put near misses beside the hits, so loosening a
 * comparison to ignore case or match part of a name makes one fail. Calls share no state and need
 * no order. The last test reads the disk and needs QV_SOURCE_DIR to name a folder with a
 * CMakeLists.txt.
 */
#include "services/PathUtils2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using quorvale::languageserver::utils::PathUtils2;

// The scheme decides, except that a query makes even a file URI special. A text without a scheme,
// or with an empty one before the colon, is ordinary.
TEST(PathUtils2Test, SpecialUris) {
    struct Case {
        std::u16string_view uri;
        bool special;
    } cases[] = {
        {u"file:///a/b.php", false},
        {u"file:///a/b.php?x=1", true}, // any query
        {u"/a/b.php", false},           // no scheme
        {u":x", false},                 // an empty scheme
        {u"untitled:Untitled-1", true},
        {u"embedded-html:/x", true},
        {u"phpmanual://strlen.php", true},
        {u"vscode-chat-code-block:/x", true},
        {u"git-preview:/x", true},
        {u"Preview:/x", false}, // ordinal
        {u"vscode-anysphere:/x", true},
        {u"anysphere:/x", false},
        {u"git:/a.php", false},
    };
    // The units are narrowed one by one for the message, which works because the cases are ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(PathUtils2::IsSpecialUri(c.uri), c.special) << std::string(c.uri.begin(), c.uri.end());
}

TEST(PathUtils2Test, FileKinds) {
    EXPECT_TRUE(PathUtils2::IsMetadataUri(u"PHPManual://strlen.php"));
    // The dollar signs belong to the folder name; a folder called just metadata doesn't count.
    EXPECT_TRUE(PathUtils2::IsMetadataUri(u"file:///tmp/$metadata$/Core.php"));
    EXPECT_FALSE(PathUtils2::IsMetadataUri(u"file:///tmp/metadata/Core.php"));

    // The ending ".blade.php" is compared with case and with its first dot, so a file named
    // blade.php isn't a template.
    EXPECT_TRUE(PathUtils2::IsBladeFile(u"/v/welcome.blade.php"));
    EXPECT_FALSE(PathUtils2::IsBladeFile(u"/v/welcome.BLADE.php"));
    EXPECT_FALSE(PathUtils2::IsBladeFile(u"/v/blade.php"));

    // The file name has to begin with _ide_helper. The folder around it neither helps nor hurts.
    EXPECT_TRUE(PathUtils2::IsIdeHelper(u"/p/_ide_helper.php"));
    EXPECT_TRUE(PathUtils2::IsIdeHelper(u"/p/vendor/_laravel_idea/_ide_helper_models.php"));
    EXPECT_FALSE(PathUtils2::IsIdeHelper(u"/p/_laravel_idea/models.php"));
    EXPECT_FALSE(PathUtils2::IsIdeHelper(u"/p/my_ide_helper.php"));

    // A whole path segment has to match, with either separator, so .github isn't taken for .git.
    EXPECT_TRUE(PathUtils2::IsInDefaultIgnoredFolder(u"/p/.git/config"));
    EXPECT_TRUE(PathUtils2::IsInDefaultIgnoredFolder(u"C:\\p\\.vscode\\x.php"));
    EXPECT_TRUE(PathUtils2::IsInDefaultIgnoredFolder(u".DS_Store"));
    EXPECT_FALSE(PathUtils2::IsInDefaultIgnoredFolder(u"/p/.github/x.php"));
    EXPECT_FALSE(PathUtils2::IsInDefaultIgnoredFolder(u"/p/.Git/x"));
    EXPECT_TRUE(PathUtils2::IsInDefaultIgnoredFolder(u"/p/.hg/store"));
    EXPECT_FALSE(PathUtils2::IsInDefaultIgnoredFolder(u"/p/.gh/x"));
}

TEST(PathUtils2Test, UrisAndFileNames) {
    // Empty text and anything that already has a scheme come back unchanged; a bare path gets the
    // file scheme.
    EXPECT_EQ(PathUtils2::ToUri(u""), u"");
    EXPECT_EQ(PathUtils2::ToUri(u"untitled:Untitled-1"), u"untitled:Untitled-1");
    EXPECT_EQ(PathUtils2::ToUri(u"phar:///a.phar/b.php"), u"phar:///a.phar/b.php");
    EXPECT_EQ(PathUtils2::ToUri(u"/w/a.php"), u"file:///w/a.php");

    // Everything after the last separator is replaced and the separator style is kept. Without a
    // folder the new name is the whole result.
    EXPECT_EQ(PathUtils2::ChangeFileName(u"/w/src/A.php", u"B.php"), u"/w/src/B.php");
    EXPECT_EQ(PathUtils2::ChangeFileName(u"C:\\w\\A.php", u"B.php"), u"C:\\w\\B.php");
    EXPECT_EQ(PathUtils2::ChangeFileName(u"A.php", u"B.php"), u"B.php");
    EXPECT_TRUE(PathUtils2::IsDirectorySeparator(u'\\'));
    EXPECT_FALSE(PathUtils2::IsDirectorySeparator(u':'));
}

// A dot counts only after the last separator, so a.d in a folder name gives no extension. A
// trailing dot gives an empty one, and a leading dot counts.
TEST(PathUtils2Test, ExtensionOfTheLastSegment) {
    EXPECT_EQ(PathUtils2::GetExtension(u"/a/b.blade.php"), u"php");
    EXPECT_EQ(PathUtils2::GetExtension(u"/a.d/b"), u"");
    EXPECT_EQ(PathUtils2::GetExtension(u"c:\\a.d\\b"), u"");
    EXPECT_EQ(PathUtils2::GetExtension(u"/a/b."), u"");
    EXPECT_EQ(PathUtils2::GetExtension(u"/a/.env"), u"env");
}

TEST(PathUtils2Test, LastWriteTimeOfAMissingFileIsNow) {
    // Taken before the call, this bounds the result from below. It also serves as the mark that
    // the real file must be older than.
    auto before = std::chrono::system_clock::now();
    auto time = PathUtils2::LastWriteTimeOrNow(u"/nonexistent/quorvale/file.php");
    EXPECT_GE(time, before);
    EXPECT_LE(time, std::chrono::system_clock::now());
    // A real file gives its own time, which lies in the past.
    std::string path = std::string(QV_SOURCE_DIR) + "/CMakeLists.txt";
    EXPECT_LT(PathUtils2::LastWriteTimeOrNow(std::u16string(path.begin(), path.end())), before);
}

} // namespace

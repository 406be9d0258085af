// Which files of a package are read, how their bytes become text, and how a
// text becomes (or does not become) a node of the package folder.
#include "ComposerPackagesSupport.h"
#include "ContainerSupport.h"
#include "TempFolder.h"

#include "project/packages/PackageSourceFiles.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

using namespace quorvale::php;
using nodes::project::packages::PackageSourceFiles;
using nodes::project::testing::RecordingLogger;
using nodes::project::testing::TestProject;

TEST(ComposerPackageFilesTest, FileRules) {
    struct Case {
        std::u16string_view path;
        bool php;
    };
    const Case extensions[] = {
        {u"a.php", true},    {u"a.php5", true},      {u"a.php8", true},  {u"a.inc", true},
        {u"a.module", true}, {u"a.PHP", false},      {u"a.php7", false}, {u"a.phtml", false},
        {u"a.phar", false},  {u"a.blade.php", true}, {u"php", false},    {u"a.inc.bak", false},
    };
    for (const Case& c : extensions)
        EXPECT_EQ(PackageSourceFiles::HasPhpFileExtension(c.path), c.php) << quorvale::text::Utf16ToUtf8(c.path);
    EXPECT_TRUE(PackageSourceFiles::HasPharFileExtension(u"/v/tool.phar"));
    EXPECT_FALSE(PackageSourceFiles::HasPharFileExtension(u"/v/tool.PHAR"));

    const Case tests[] = {
        {u"tests/Foo.php", true},        {u"tests", true},
        {u"src/test/Foo.php", true},     {u"src\\test\\Foo.php", true},
        {u"src/tests/Foo.php", false},   {u"lib/tests/Foo.php", false},
        {u"testsuite/Foo.php", false},   {u"Tests/Foo.php", false},
        {u"src/testing/Foo.php", false}, {u"src/Foo.php", false},
        {u"a/tests/Foo.php", false},
    };
    for (const Case& c : tests)
        EXPECT_EQ(PackageSourceFiles::IsTestPath(c.path), c.php) << quorvale::text::Utf16ToUtf8(c.path);
}

TEST(ComposerPackageFilesTest, ReadsTextInItsEncoding) {
    quorvale::testing::TempFolder folder;
    RecordingLogger logger;
    auto read = [&](const std::string& name, const std::string& bytes) {
        folder.Write(name, bytes);
        return PackageSourceFiles::TryReadFileContent(&logger, quorvale::text::Utf8ToUtf16((folder / name).string()));
    };
    EXPECT_EQ(read("utf8.php", "<?php // caf\xC3\xA9"), u"<?php // caf\u00E9");
    EXPECT_EQ(read("bom.php", "\xEF\xBB\xBF<?php"), u"<?php");
    // Bytes that are not UTF-8 are Windows-1252 (0x80 is the euro sign there, not in Latin-1).
    EXPECT_EQ(read("legacy.php", "<?php // caf\xE9 \x80"), u"<?php // caf\u00E9 \u20AC");
    EXPECT_EQ(read("empty.php", ""), u"");
    // Missing files and folders are no error and are not logged.
    EXPECT_FALSE(
        PackageSourceFiles::TryReadFileContent(&logger, quorvale::text::Utf8ToUtf16((folder / "gone.php").string())));
    EXPECT_FALSE(
        PackageSourceFiles::TryReadFileContent(&logger, quorvale::text::Utf8ToUtf16((folder / "no/dir.php").string())));
    // A folder is not a file.
    std::filesystem::create_directories(folder / "dir.php");
    EXPECT_FALSE(
        PackageSourceFiles::TryReadFileContent(&logger, quorvale::text::Utf8ToUtf16((folder / "dir.php").string())));
    EXPECT_TRUE(logger.Lines().empty());
}

TEST(ComposerPackageFilesTest, TextsBecomeNodesOnlyWhenTheyHoldCode) {
    auto folder = TestProject::Create(u"/pkg");
    RecordingLogger logger;
    std::shared_ptr<const nodes::GlobalCodeNode> node;

    ASSERT_TRUE(PackageSourceFiles::UpdateNode(folder, u"/pkg/a.php", u"<?php function a() {}", &logger, &node));
    ASSERT_TRUE(node);
    EXPECT_EQ(folder->GetNode(u"/pkg/a.php"), node);
    EXPECT_EQ(folder->GetFunction(syntax::QualifiedName::Parse(u"a", true)) != nullptr, true);

    // A text without "<?" is no PHP file: not parsed, nothing stored.
    EXPECT_FALSE(PackageSourceFiles::UpdateNode(folder, u"/pkg/readme.php", u"just text", &logger, &node));
    EXPECT_FALSE(node);
    EXPECT_FALSE(folder->GetNode(u"/pkg/readme.php"));

    // A Blade template is projected to PHP before parsing, so it needs no "<?".
    EXPECT_TRUE(PackageSourceFiles::UpdateNode(folder, u"/pkg/v/x.blade.php", u"<p>{{ $name }}</p>", &logger));
    EXPECT_TRUE(folder->GetNode(u"/pkg/v/x.blade.php"));

    // An empty or absent text removes the file's node (a deleted or unreadable file).
    EXPECT_FALSE(PackageSourceFiles::UpdateNode(folder, u"/pkg/a.php", u"", &logger));
    EXPECT_FALSE(folder->GetNode(u"/pkg/a.php"));
    ASSERT_TRUE(PackageSourceFiles::UpdateNode(folder, u"/pkg/a.php", u"<?php", &logger));
    EXPECT_FALSE(PackageSourceFiles::UpdateNode(folder, u"/pkg/a.php", std::nullopt, &logger));
    EXPECT_FALSE(folder->GetNode(u"/pkg/a.php"));
    EXPECT_TRUE(logger.Lines().empty());

    // A syntax error leaves no node and is logged with the parser's errors.
    EXPECT_FALSE(PackageSourceFiles::UpdateNode(folder, u"/pkg/bad.php", u"<?php function (", &logger));
    EXPECT_FALSE(folder->GetNode(u"/pkg/bad.php"));
    const auto lines = logger.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("E Parsing '/pkg/bad.php' errored. ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("E Parsing '/pkg/bad.php' errored. ").size());

    // A disposed folder takes no node.
    folder->Dispose();
    EXPECT_FALSE(PackageSourceFiles::UpdateNode(folder, u"/pkg/c.php", u"<?php", &logger));
    EXPECT_EQ(logger.Lines().size(), 1u);
}

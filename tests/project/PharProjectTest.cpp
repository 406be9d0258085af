#include "ContainerSupport.h"
#include "TempFolder.h"

#include "project/container/LibraryPharProjects.h"
#include "project/container/ProjectFolderContentServiceProvider.h"
#include "project/phar/PharFile.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvale::php::nodes::project;
using namespace quorvale::php::nodes::project::testing;
using quorvale::phar::PharFile;
using quorvale::text::Utf8ToUtf16;

namespace {

const std::string kStub = "<?php echo 'stub'; __HALT_COMPILER(); ?>\r\n";

// The path only names the archive and becomes part of every node's path; the content comes from
// `bytes`. A Windows path can therefore be tested on any system.
PharFile Read(const std::string& bytes, const std::u16string& path) {
    return PharFile::ReadPharFile(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Sorted, since the tests compare whole lists and should not depend on the order of the nodes.
std::vector<std::u16string> Paths(const containers::ProjectContainer& project) {
    std::vector<std::u16string> paths;
    for (const auto& node : project.Files())
        paths.push_back(node->FilePath().ToU16String());
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

// An entry written with "\" is stored under "/"; entries without "<?", empty
// ones and folders give no node.
TEST(PharProject, HandMadeManifest) {
    auto file = Read(
        BuildPharBytes(
            kStub, {{"src\\A.php", "<?php class A {}"}, {"notes.txt", "no php here"}, {"empty.php", ""}, {"dir/", ""}}),
        u"C:\\libs\\lib.phar");
    auto project = ParsedPharProject::Create(file);
    // The archive path is normalised to forward slashes, while the project folder below keeps the
    // separators it was given.
    EXPECT_EQ(project->PharFilePath().View(), u"C:/libs/lib.phar");
    EXPECT_EQ(project->ProjectName().View(), u"lib.phar");
    EXPECT_EQ(project->ProjectDir().View(), u"C:\\libs");
    EXPECT_EQ(Paths(*project),
              (std::vector<std::u16string>{u"phar://C:/libs/lib.phar/lib.php", u"phar://C:/libs/lib.phar/src/A.php"}));
    // One step for each node added: the stub and "src/A.php".
    EXPECT_EQ(project->Version(), 2);

    EXPECT_EQ(project->FakeFullPath(u"src\\A.php"), u"phar://C:/libs/lib.phar/src/A.php");
    EXPECT_EQ(project->GetEntryPathOfNode(u"phar://C:/libs/lib.phar/src/A.php"), u"src/A.php");
    // The bare archive path stands for the stub, which is kept under the entry name "lib.php".
    EXPECT_EQ(project->GetEntryPathOfNode(u"phar://C:/libs/lib.phar"), u"lib.php");
    EXPECT_EQ(project->GetEntryPathOfNode(u"src\\A.php"), u"src/A.php");
    EXPECT_EQ(project->GetEntryPathOfNode(std::nullopt), std::nullopt);

    EXPECT_EQ(project->GetPharEntryContent(u"src\\A.php"), u"<?php class A {}");
    // Content can be asked for by entry path or by full phar path, with either separator.
    EXPECT_EQ(project->GetPharEntryContent(u"phar://C:\\libs\\lib.phar\\src\\A.php"), u"<?php class A {}");
    EXPECT_EQ(project->GetPharEntryContent(u"lib.php"), Utf8ToUtf16(kStub));
    EXPECT_EQ(project->GetPharEntryContent(u"notes.txt"), std::nullopt);
    EXPECT_EQ(project->GetPharEntryContent(u""), std::nullopt);

    // Phar projects answer no composer nodes and no folder content.
    EXPECT_FALSE(project->EnableComposerNodes());
    EXPECT_EQ(project->ContentService(), nullptr);
    EXPECT_EQ(ProjectFolderContentServiceProvider::GetService(project.get()), nullptr);
    EXPECT_NE(project->AsPharProject(), nullptr);
}

// `Probe` exists only to reach the base constructor with a null file. That constructor throws, so
// the overrides never run and are there just to make the type complete.
TEST(PharProject, MissingFile) {
    struct Probe final : containers::PharProjectContainer {
        Probe() : PharProjectContainer(nullptr) {}
        std::shared_ptr<const IFileInfo> CreateNode(std::u16string_view, std::u16string_view,
                                                    std::u16string_view) override {
            return nullptr;
        }
        std::optional<std::u16string> GetContent(const IFileInfo&) const override { return std::nullopt; }
    };
    try {
        Probe probe;
        FAIL() << "no error";
    } catch (const quorvale::ArgumentNullException& error) {
        EXPECT_EQ(error.ParamName(), "file");
    }
}

// The parsed entries' units know their project, so their spans are phar spans.
TEST(PharProject, EntriesAreParsedWithTheirProject) {
    // The archive path starts with a slash, so the node path below has three slashes after
    // "phar:".
    auto file = Read(BuildPharBytes(kStub, {{"src/B.php", "<?php function b() {}"}}), u"/opt/b.phar");
    auto project = ParsedPharProject::Create(file);
    auto node = std::dynamic_pointer_cast<const quorvale::php::nodes::GlobalCodeNode>(
        project->GetNode(u"phar:///opt/b.phar/src/B.php"));
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->Functions().size(), 1u);
}

TEST(LibraryPharProjects, InsideThePackageFolderOnly) {
    quorvale::testing::TempFolder folder;
    auto archive = folder.Write("vendor/pkg/lib.phar", BuildPharBytes(kStub, {{"src\\A.php", "<?php class A {}"}}));
    // This archive is valid and exists, so a null answer for it can only come from its place
    // outside the package.
    auto outside = folder.Write("other/lib.phar", BuildPharBytes(kStub, {}));
    auto broken = folder.Write("vendor/pkg/broken.phar", "not an archive");
    std::u16string package = Utf8ToUtf16((folder.Path() / "vendor/pkg").string());
    containers::LibraryPharProjects phars(package);

    auto project = phars.GetPharFile(Utf8ToUtf16(archive.string()));
    ASSERT_NE(project, nullptr);
    // A second request gives the same object, not a newly parsed project.
    EXPECT_EQ(phars.GetPharFile(Utf8ToUtf16(archive.string())), project);
    std::u16string archivePath = Utf8ToUtf16(archive.string());
    EXPECT_EQ(project->GetPharEntryContent(u"src/A.php"), u"<?php class A {}");
    EXPECT_EQ(project->File(u"phar://" + archivePath + u"/src/A.php")->FilePath().View(),
              u"phar://" + archivePath + u"/src/A.php");

    EXPECT_EQ(phars.GetPharFile(Utf8ToUtf16(outside.string())), nullptr);
    // A file that is no archive gives null, not an exception.
    EXPECT_EQ(phars.GetPharFile(Utf8ToUtf16(broken.string())), nullptr);
    EXPECT_EQ(phars.GetPharFile(package + u"/missing.phar"), nullptr);
    // As text this path begins with the package folder, yet it leads to the existing outside
    // archive. Comparing prefixes without resolving ".." would let it through.
    EXPECT_EQ(phars.GetPharFile(package + u"/../../other/lib.phar"), nullptr);
    // An empty package folder matches no archive, rather than every one.
    EXPECT_EQ(containers::LibraryPharProjects(u"").GetPharFile(Utf8ToUtf16(archive.string())), nullptr);
}

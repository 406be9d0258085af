// Archives of the workspace as projects: which entries become nodes, what the
// nodes carry, the collection that keys them by path, and the references of
// both to the manual selection.
#include "PharArchiveBuilder.h"
#include "ServerFixture.h"

#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/PackageStubCache.h"
#include "nodes/GlobalCodeNode.h"
#include "project/phar/PharFile.h"
#include "server/WorkspaceProject.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "server/manual/PhpManualCollection.h"
#include "server/phar/PharProject.h"
#include "server/phar/PharProjectsCollection.h"
#include "server/phar/PharReferences.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace quorvale::php::languageserver;
using quorvale::testing::BuildPharArchive;
using quorvale::testing::PharArchiveEntry;

namespace {

// A fixed instant, so that the time stamp a project reports can be compared exactly.
std::chrono::system_clock::time_point Noon() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
}

// A manual selection of its own, so that tests do not change the process's.
struct Manual {
    // Declared before the collection because members are built in this order and the collection is
    // handed the cache.
    quorvale::php::library::PackageStubCache cache{std::filesystem::temp_directory_path() / "qv-phar-cache"};
    PhpManualCollection collection{quorvale::php::library::LibraryNodesProvider::Instance(), cache};
};

// The archive is built in memory and the path only names it, so nothing has to exist under /ws.
// The project takes its references from the given selection, which must therefore outlive it.
std::shared_ptr<PharProject> Open(const std::u16string& path, const std::vector<PharArchiveEntry>& entries,
                                  PhpManualCollection& manual) {
    std::string bytes = BuildPharArchive("<?php __HALT_COMPILER(); ?>\r\n", entries);
    auto file = quorvale::phar::PharFile::OpenPharFile(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), path);
    return PharProject::Create(file, Noon(), manual);
}

// Sorted, so that tests do not depend on the order in which the project holds its nodes.
std::vector<std::u16string> Paths(const PharProject& project) {
    std::vector<std::u16string> paths;
    for (const auto& node : project.Files())
        paths.push_back(node->FilePath().ToU16String());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Gives null if the node is not the root of a parsed file or its source unit is of another type.
// The result is a plain pointer into the node's tree, so the caller has to keep the node alive.
const PhpSourceUnit* UnitOf(const quorvale::php::nodes::project::IFileInfo& node) {
    const auto* root = dynamic_cast<const quorvale::php::nodes::GlobalCodeNode*>(&node);
    return root ? dynamic_cast<const PhpSourceUnit*>(root->Root().SourceUnit()) : nullptr;
}

} // namespace

TEST(PharProject, OnlyParsedPhpEntriesBecomeNodes) {
    Manual manual;
    // Names a URI would read as escapes, a query or a fragment keep them.
    auto project = Open(u"/ws/lib.phar",
                        {{"src/A.php", "<?php\nnamespace Lib;\nclass A {}\n"},
                         {"README.md", "no code here"},
                         {"empty.php", ""},
                         {"broken.php", "<?php class {"},
                         {"a%20b.php", "<?php function ab() {}"},
                         {"c#d.php", "<?= 1 ?>"},
                         {"dir", "", 0x1FF}},
                        manual.collection);
    // README.md and empty.php hold no "<?", and broken.php does not parse. lib.php matches no
    // entry of the list: it is the node of the archive's stub, named after lib.phar.
    EXPECT_EQ(Paths(*project),
              (std::vector<std::u16string>{u"phar:///ws/lib.phar/a%20b.php", u"phar:///ws/lib.phar/c#d.php",
                                           u"phar:///ws/lib.phar/lib.php", u"phar:///ws/lib.phar/src/A.php"}));
    project->Dispose();
}

TEST(PharProject, NodeCarriesVersionMinusOneAndItsCompressedText) {
    Manual manual;
    // The two escaped bytes are one character in UTF-8, so a text decoded byte by byte would come
    // out longer and fail the comparisons below.
    const std::string text = "<?php\n// h\xC3\xA9llo\nfunction lib_b() { return 1; }\n";
    auto project = Open(u"/ws/lib.phar", {{"src/B.php", text}}, manual.collection);
    auto node = project->GetNode(u"phar:///ws/lib.phar/src/B.php");
    ASSERT_NE(node, nullptr);
    const PhpSourceUnit* unit = UnitOf(*node);
    ASSERT_NE(unit, nullptr);
    auto document = unit->Document();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Stamp().Version, -1);
    // The parser's copy is gone; the snapshot still gives the whole text.
    EXPECT_FALSE(unit->HasCode());
    EXPECT_EQ(project->GetContent(*node), quorvale::text::Utf8ToUtf16(text));
    EXPECT_EQ(project->GetPharEntryContent(u"src/B.php"), quorvale::text::Utf8ToUtf16(text));
    // The cast cannot give null here, since UnitOf has already made the same one successfully.
    const auto* root = dynamic_cast<const quorvale::php::nodes::GlobalCodeNode*>(node.get());
    ASSERT_EQ(root->Functions().size(), 1u);
    EXPECT_EQ(project->TimeStamp(), Noon());
    project->Dispose();
}

TEST(PharProject, SeesTheManualSelectionAndFollowsItsChanges) {
    Manual manual;
    // Checked with ASSERT because the lookups below mean nothing unless the selection was really
    // replaced.
    ASSERT_TRUE(manual.collection.SetStubs({u"json"}, false));
    auto project = Open(u"/ws/lib.phar", {{"a.php", "<?php json_encode(1);"}}, manual.collection);
    using quorvale::php::syntax::QualifiedName;
    EXPECT_NE(project->Tables()->GetFunction(QualifiedName::Parse(u"json_encode", true)), nullptr);
    EXPECT_EQ(project->Tables()->GetFunction(QualifiedName::Parse(u"ctype_alpha", true)), nullptr);
    int changes = 0;
    project->ReferencesChanged().Add([&](auto&) { ++changes; });
    ASSERT_TRUE(manual.collection.SetStubs({u"ctype"}, false));
    // One change of the selection must arrive as exactly one event of the project.
    EXPECT_EQ(changes, 1);
    // The same project now answers from the new selection; it did not have to be created again.
    EXPECT_NE(project->Tables()->GetFunction(QualifiedName::Parse(u"ctype_alpha", true)), nullptr);
    project->Dispose();
}

TEST(PharProject, DisposingLetsTheProjectGo) {
    Manual manual;
    // The selection is declared outside the block and outlives the project. If it still held the
    // project through an event handler after Dispose, the weak pointer would not expire.
    std::weak_ptr<PharProject> weak;
    {
        auto project = Open(u"/ws/lib.phar", {{"a.php", "<?php class A {}"}}, manual.collection);
        weak = project;
        project->Dispose();
    }
    EXPECT_TRUE(weak.expired());
}

// Bytes that are no archive and a path that does not exist both give null. An exception would fail
// the test.
TEST(PharProject, AnUnreadableArchiveIsNoProject) {
    std::string bytes = "not an archive at all";
    EXPECT_EQ(
        PharProject::TryCreate(u"/ws/x.phar", std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())),
        nullptr);
    EXPECT_EQ(PharProject::TryCreate(u"/nonexistent/folder/x.phar"), nullptr);
}

// The collection under test belongs to the server's root project, while the archives put into it
// refer to a separate manual selection.
struct PharCollection : ::testing::Test {
    quorvale::php::languageserver::testing::ServerFixture fixture;
    Manual manual;
    PharProjectsCollection& collection = fixture.server.RootProject().PharProjects();
    int changes = 0;

    void SetUp() override {
        collection.ReferencesChanged().Add([this](const auto&) { ++changes; });
    }
    // Returns the project so that a test still holds it after the collection has let it go and can
    // ask whether it was disposed.
    std::shared_ptr<PharProject> Add(const std::u16string& path) {
        auto project = Open(path, {{"a.php", "<?php class A {}"}}, manual.collection);
        collection.AddOrUpdate(project);
        return project;
    }
};

TEST_F(PharCollection, ReadingAnArchiveAgainReplacesAndDisposesTheFirst) {
    auto first = Add(u"/ws/lib.phar");
    auto second = Add(u"/ws/lib.phar");
    EXPECT_EQ(collection.Count(), 1u);
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_FALSE(second->IsDisposed());
    EXPECT_EQ(collection.TryGetPhar(u"/ws/lib.phar"), second);
    // Two events for two calls: replacing an archive is reported once, not as a removal followed
    // by an addition.
    EXPECT_EQ(changes, 2);
    // A null project is ignored and raises no event.
    collection.AddOrUpdate(nullptr);
    EXPECT_EQ(changes, 2);
}

// Letter case tells paths apart, while backslashes are read as slashes. "Lib" is a third spelling
// that matches neither archive, so removing it reports false and leaves both in place.
TEST_F(PharCollection, PathsCompareAsTheFileSystemDoes) {
    auto lower = Add(u"/ws/lib.phar");
    auto upper = Add(u"/ws/LIB.phar");
    EXPECT_EQ(collection.Count(), 2u);
    EXPECT_FALSE(lower->IsDisposed());
    EXPECT_EQ(collection.TryGetPhar(u"\\ws\\lib.phar"), lower);
    EXPECT_EQ(collection.TryGetPhar(u"/ws/LIB.phar"), upper);
    EXPECT_FALSE(collection.Remove(u"/ws/Lib.phar"));
    EXPECT_TRUE(collection.Remove(u"/ws/LIB.phar"));
    EXPECT_TRUE(upper->IsDisposed());
    EXPECT_EQ(collection.Count(), 1u);
    EXPECT_FALSE(collection.Remove(u""));
}

// The folder has to match up to a separator: "/ws/library/c.phar" starts with "/ws/lib" but is not
// below it. "/ws/Lib" differs by case and stays too.
TEST_F(PharCollection, RemoveDirectoryTakesOnlyWhatIsBelowTheFolder) {
    auto a = Add(u"/ws/lib/a.phar");
    auto b = Add(u"/ws/lib/sub/b.phar");
    auto sibling = Add(u"/ws/library/c.phar");
    auto cased = Add(u"/ws/Lib/d.phar");
    // The four additions raised events of their own, so counting starts again here.
    changes = 0;
    // The folder may be given as a file URI, with a final slash, or with backslashes as at the end
    // of this test. The result is the number of archives removed, and the whole removal raises a
    // single event.
    EXPECT_EQ(collection.RemoveDirectory(u"file:///ws/lib/"), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(a->IsDisposed());
    EXPECT_TRUE(b->IsDisposed());
    EXPECT_FALSE(sibling->IsDisposed());
    EXPECT_FALSE(cased->IsDisposed());
    // Nothing is left below the folder, so the count is zero and no event is raised.
    EXPECT_EQ(collection.RemoveDirectory(u"/ws/lib"), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(collection.RemoveDirectory(u"\\ws\\library"), 1);
}

TEST_F(PharCollection, TheWorkspaceProjectRemovesItsArchives) {
    WorkspaceProject& workspace = fixture.server.RootProject();
    auto a = Add(u"/ws/lib/a.phar");
    auto b = Add(u"/ws/other/b.phar");
    EXPECT_EQ(workspace.GetPharFile(u"/ws/lib/a.phar"), a);
    EXPECT_TRUE(workspace.RemoveFile(u"file:///ws/lib/a.phar"));
    EXPECT_TRUE(a->IsDisposed());
    // The archive went with the first call, so the second finds nothing and reports false.
    EXPECT_FALSE(workspace.RemoveFile(u"file:///ws/lib/a.phar"));
    workspace.RemoveNodesWithinDirectory(u"file:///ws/other");
    EXPECT_TRUE(b->IsDisposed());
    auto c = Add(u"/ws/c.phar");
    // Disposing the workspace disposes the archives still in it and empties the collection.
    workspace.Dispose();
    EXPECT_TRUE(c->IsDisposed());
    EXPECT_EQ(collection.Count(), 0u);
}

TEST_F(PharCollection, ReferencesFollowTheCollection) {
    PharReferences references(&fixture.server.RootProject());
    int forwarded = 0;
    references.ReferencesChanged().Add([&](const auto&) { ++forwarded; });
    EXPECT_TRUE(references.References().empty());
    auto a = Add(u"/ws/a.phar");
    ASSERT_EQ(references.References().size(), 1u);
    // The project is converted to its IReference base first, so that both sides of the comparison
    // point at the same part of the object.
    EXPECT_EQ(references.References()[0].get(), static_cast<const quorvale::php::nodes::project::IReference*>(a.get()));
    EXPECT_EQ(forwarded, 1);
    references.Dispose();
    // The collection still changes here, but the disposed references no longer pass its event on.
    Add(u"/ws/b.phar");
    EXPECT_EQ(forwarded, 1);
}

// Both constructors refuse a null project at once instead of failing at the first use.
TEST(PharCollectionArguments, AMissingProjectIsAnError) {
    EXPECT_THROW(PharProjectsCollection(nullptr), quorvale::ArgumentNullException);
    EXPECT_THROW(PharReferences(nullptr), quorvale::ArgumentNullException);
}

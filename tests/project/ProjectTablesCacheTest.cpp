#include "ContainerSupport.h"
#include "ProjectTablesCacheSupport.h"

#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale::php::nodes::project;
using namespace quorvale::php::nodes::project::testing;
using F = ContainerUpdateFlags;

namespace {

std::vector<std::u16string> Enumerate(const DeclsCache& cache) {
    std::vector<std::u16string> out;
    for (const Decl& decl : cache.EnumerateNodes())
        out.push_back(decl.Key + u"=" + decl.Value);
    return out;
}

struct Fixture {
    std::shared_ptr<TestProject> project = TestProject::Create();
    DeclsCache cache{project.get()};

    void Update(std::u16string_view path, std::vector<Decl> decls) {
        project->UpdateNode(std::make_shared<DeclsFile>(path, std::move(decls)), u"", F::None);
    }
};

} // namespace

TEST(ProjectTablesCache, NullProject) {
    try {
        DeclsCache cache(nullptr);
        FAIL() << "no error";
    } catch (const quorvale::ArgumentNullException& error) {
        EXPECT_EQ(error.ParamName(), "project");
    }
}

TEST(ProjectTablesCache, InitializeIndexesTheFilesAlreadyThere) {
    auto project = TestProject::Create();
    project->UpdateNode(std::make_shared<DeclsFile>(u"/a.php", std::vector<Decl>{{u"f", u"1"}}), u"", F::None);
    DeclsCache cache(project.get());
    EXPECT_EQ(cache.GetNode(u"f").Value, u"1");
}

TEST(ProjectTablesCache, EmptyFilesAndReindexing) {
    Fixture f;
    // Never indexed and contributing nothing: no change at all.
    f.Update(u"/empty.php", {});
    EXPECT_EQ(f.cache.Version(), 0);

    f.Update(u"/a.php", {{u"f", u"a"}, {u"g", u"a"}});
    f.Update(u"/b.php", {{u"h", u"b"}});
    EXPECT_EQ(Enumerate(f.cache), (std::vector<std::u16string>{u"h=b", u"f=a", u"g=a"}));
    int32_t version = f.cache.Version();

    // Re-indexed empty: its values and its path go.
    f.Update(u"/a.php", {});
    EXPECT_EQ(f.cache.Version(), version + 1);
    EXPECT_TRUE(f.cache.GetNode(u"f").Key.empty());
    EXPECT_EQ(Enumerate(f.cache), (std::vector<std::u16string>{u"h=b"}));
    f.Update(u"/a.php", {});
    EXPECT_EQ(f.cache.Version(), version + 1);

    // Indexed again: at the front.
    f.Update(u"/a.php", {{u"f", u"a2"}});
    EXPECT_EQ(Enumerate(f.cache), (std::vector<std::u16string>{u"f=a2", u"h=b"}));
}

TEST(ProjectTablesCache, UnequalValuesMergeInIndexOrder) {
    Fixture f;
    f.Update(u"/a.php", {{u"C", u"a"}});
    f.Update(u"/b.php", {{u"C", u"b"}});
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"a+b");
    f.project->RemoveNode(u"/a.php");
    // A list that shrank to one value still merges (a merge of one).
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"b");
    EXPECT_EQ(f.cache.lastMergeSize.load(), 1);
    f.project->RemoveNode(u"/b.php");
    EXPECT_TRUE(f.cache.GetNode(u"C").Key.empty());
}

// Equal values under one key are counted: removing one of two files that
// contribute the same value keeps the value for the other.
TEST(ProjectTablesCache, EqualValuesAreCounted) {
    Fixture f;
    f.Update(u"/a.php", {{u"C", u"same"}});
    f.Update(u"/b.php", {{u"C", u"same"}});
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"same");
    EXPECT_EQ(f.cache.lastMergeSize.load(), 0) << "one value is returned without merging";
    f.project->RemoveNode(u"/a.php");
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"same");
    f.project->RemoveNode(u"/b.php");
    EXPECT_TRUE(f.cache.GetNode(u"C").Key.empty());

    // Also inside a list of several values.
    f.Update(u"/a.php", {{u"D", u"x"}});
    f.Update(u"/b.php", {{u"D", u"y"}});
    f.Update(u"/c.php", {{u"D", u"x"}});
    EXPECT_EQ(f.cache.GetNode(u"D").Value, u"x+y");
    f.project->RemoveNode(u"/a.php");
    EXPECT_EQ(f.cache.GetNode(u"D").Value, u"x+y");
    f.project->RemoveNode(u"/c.php");
    EXPECT_EQ(f.cache.GetNode(u"D").Value, u"y");
}

// Two paths that differ only in letter case are two files on this file
// system; both separators address one file.
TEST(ProjectTablesCache, FilePathsFollowTheFileSystem) {
    Fixture f;
    f.cache.UpdateNode(u"/p/A.php", {{u"C", u"upper"}});
    f.cache.UpdateNode(u"/p/a.php", {{u"C", u"lower"}});
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"upper+lower");
    f.cache.RemoveNode(u"\\p\\a.php");
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"upper");
    f.cache.UpdateNode(u"\\p\\A.php", {{u"C", u"again"}});
    EXPECT_EQ(Enumerate(f.cache), (std::vector<std::u16string>{u"C=again"}));
}

TEST(ProjectTablesCache, MissingKeyAndStandingValues) {
    Fixture f;
    EXPECT_TRUE(f.cache.GetNode(u"nothing").Key.empty());
    f.cache.AddToDictionary({{u"builtin", u"x"}});
    f.Update(u"/a.php", {{u"builtin", u"x"}});
    f.project->RemoveNode(u"/a.php");
    // Values that belong to no file stay, and are never enumerated.
    EXPECT_EQ(f.cache.GetNode(u"builtin").Value, u"x");
    EXPECT_TRUE(Enumerate(f.cache).empty());
    f.cache.AddToDictionary({});
}

TEST(ProjectTablesCache, DisposedCacheKeepsItsLastState) {
    Fixture f;
    f.Update(u"/a.php", {{u"f", u"1"}});
    f.cache.Dispose();
    f.Update(u"/a.php", {{u"f", u"2"}});
    f.project->RemoveNode(u"/a.php");
    EXPECT_EQ(f.cache.GetNode(u"f").Value, u"1");
}

TEST(ProjectTablesCache, ClearForgetsEverything) {
    Fixture f;
    f.cache.AddToDictionary({{u"builtin", u"x"}});
    f.Update(u"/a.php", {{u"f", u"1"}});
    auto snapshot = f.cache.EnumerateNodes();
    int32_t version = f.cache.Version();
    f.cache.Clear();
    EXPECT_EQ(f.cache.Version(), version + 1);
    EXPECT_TRUE(f.cache.GetNode(u"f").Key.empty());
    EXPECT_TRUE(f.cache.GetNode(u"builtin").Key.empty());
    EXPECT_TRUE(Enumerate(f.cache).empty());
    EXPECT_EQ(snapshot.Count(), 1u);
    // Still following the project.
    f.Update(u"/a.php", {{u"f", u"2"}});
    EXPECT_EQ(f.cache.GetNode(u"f").Value, u"2");
}

TEST(ProjectTablesCache, SnapshotIsNotChangedByLaterUpdates) {
    Fixture f;
    f.Update(u"/a.php", {{u"f", u"1"}});
    auto snapshot = f.cache.EnumerateNodes();
    f.Update(u"/a.php", {{u"f", u"2"}});
    f.Update(u"/b.php", {{u"g", u"3"}});
    ASSERT_EQ(snapshot.Count(), 1u);
    EXPECT_EQ(snapshot.begin()->Value, u"1");
}

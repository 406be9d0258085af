// Installed composer packages as project references: which packages are
// taken, which versions are cached, how a workspace is indexed from sources
// into stubs and reloaded from them, and what hostile installed.json files
// cannot make the indexer do.
#include "ComposerPackagesSupport.h"
#include "ContainerSupport.h"
#include "TempFolder.h"

#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/PackageStubCache.h"
#include "project/composer/ComposerNodesCollection.h"
#include "project/composer/ComposerReferencesSetup.h"
#include "project/container/ProjectContainer.h"
#include "project/packages/ComposerPackageFolder.h"
#include "project/packages/ComposerPackageProject.h"
#include "project/packages/ComposerReferences.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace quorvale::php;
using namespace std::chrono_literals;
using nodes::project::ComposerNode;
using nodes::project::ComposerNodesCollection;
using nodes::project::ComposerReferencesSetup;
using nodes::project::PackageModel;
using nodes::project::packages::ComposerPackageProject;
using nodes::project::packages::ComposerReferences;
using nodes::project::testing::Indexing;
using nodes::project::testing::U16;
using nodes::project::testing::WorkspaceProject;
namespace fs = std::filesystem;

namespace {

// Package("acme/foo", "1.0.0") gives an install path of ../acme/foo, which leads from
// vendor/composer to vendor/acme/foo. The extra text is inserted unescaped before the closing
// brace, so it has to start with its own comma.
std::string Package(const std::string& name, const std::string& version, const std::string& extra = {}) {
    std::string installPath = "../" + name;
    return R"({"name":")" + name + R"(","version":")" + version + R"(","install-path":")" + installPath + "\"" + extra +
           "}";
}

// Gives each test a temporary folder with the project in ws and the stub cache beside it in cache.
// Tests can therefore wipe the cache without touching the sources, and scan the whole workspace
// for stray stubs.
class ComposerPackageProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Built here rather than as a plain member because it needs the cache path of this test's
        // temporary folder. TearDown resets it before that folder goes away.
        timings_.emplace(CacheFolder());
        root_ = workspace_.Path() / "ws";
        workspace_.Write("ws/composer.json", "{}");
    }
    void TearDown() override { timings_.reset(); }

    fs::path CacheFolder() const { return workspace_.Path() / "cache"; }
    // Each element must already be a complete JSON object, such as the result of Package(); this
    // only joins them with commas.
    void Installed(const std::vector<std::string>& packages) const {
        std::string json = R"({"packages":[)";
        for (std::size_t i = 0; i < packages.size(); ++i)
            json += (i ? "," : "") + packages[i];
        workspace_.Write("ws/vendor/composer/installed.json", json + "]}");
    }
    void File(const std::string& relative, const std::string& text) const { workspace_.Write("ws/" + relative, text); }
    /// The stub files below the cache folder, relative to it.
    std::vector<std::string> StubFiles() const {
        std::vector<std::string> files;
        // The error code makes a cache folder that was never created yield an empty list instead
        // of an exception, which the tests that expect no stubs need.
        std::error_code ec;
        for (fs::recursive_directory_iterator it(CacheFolder(), ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file())
                files.push_back(it->path().lexically_relative(CacheFolder()).string());
        // Directory iteration has no fixed order, so the names are sorted to compare them with
        // literal lists.
        std::sort(files.begin(), files.end());
        return files;
    }
    // Returns the compressed bytes as they are on disk, so comparing two results compares the stub
    // files byte for byte.
    std::string ReadStub(const std::string& relative) const {
        std::ifstream in(CacheFolder() / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    quorvale::testing::TempFolder workspace_;
    std::optional<nodes::project::testing::ShortTimings> timings_;
    fs::path root_;
};

// Builds a node from paths and an empty model without reading the disk, for tests that only need
// the folders around installed.json.
std::shared_ptr<ComposerNode> Node(const fs::path& root) {
    auto model = std::make_shared<nodes::project::ComposerJsonModel>();
    return std::make_shared<ComposerNode>(
        quorvale::text::SharedString::Make(U16((root / "vendor/composer/installed.json").string())),
        quorvale::text::SharedString::Make(U16((root / "vendor").string())), model, fs::file_time_type());
}

// An empty dist or installPath leaves that part of the model unset, the same as a package entry
// that lacks the key.
PackageModel Model(std::u16string name, std::optional<std::u16string> version, std::u16string dist = {},
                   std::u16string installPath = {}) {
    PackageModel model;
    model.Name = quorvale::text::SharedString::Make(name);
    if (version)
        model.Version = quorvale::text::SharedString::Make(*version);
    if (!dist.empty()) {
        model.Dist.emplace();
        model.Dist->Type = quorvale::text::SharedString::Make(dist);
    }
    if (!installPath.empty())
        model.InstallPath = quorvale::text::SharedString::Make(installPath);
    return model;
}

} // namespace

TEST_F(ComposerPackageProjectTest, WhichVersionsAreCached) {
    auto owner = std::make_shared<WorkspaceProject>(U16(root_.string()));
    auto node = Node(root_);
    struct Case {
        std::optional<std::u16string> version;
        std::u16string dist, installPath;
        bool cacheable;
    };
    // The comparisons are case-sensitive: dev-main is refused but DEV-main is cached, and a dist
    // type of path is refused but Path is not. The text dev only counts at the start, so 1.0.x-dev
    // is cached, while a version containing # is refused even though it starts with a number.
    const Case cases[] = {
        {u"1.2.3", u"zip", {}, true},
        {u"1.0.x-dev", {}, {}, true},
        {u"DEV-main", {}, {}, true},
        {u"v2.0.0-beta1", {}, {}, true},
        {u"dev-main", {}, {}, false},
        {u"dev-feature/x", {}, {}, false},
        {u"main", {}, {}, false},
        {u"master", {}, {}, false},
        {u"dev", {}, {}, false},
        {u"dev-development", {}, {}, false},
        {u"1.0.0#abc123", {}, {}, false},
        {u"1.2.3", u"path", {}, false},
        {u"1.2.3", u"Path", {}, true},
        {std::nullopt, {}, {}, false},
        // Installed outside the vendor folder.
        {u"1.2.3", {}, u"../../../elsewhere/pkg", false},
    };
    for (const Case& c : cases) {
        PackageModel model = Model(u"acme/foo", c.version, c.dist, c.installPath);
        ComposerPackageProject package(owner, node, &model);
        EXPECT_EQ(package.IsCacheableVersion(), c.cacheable)
            << quorvale::text::Utf16ToUtf8(c.version.value_or(u"(none)")) << " " << quorvale::text::Utf16ToUtf8(c.dist)
            << " " << quorvale::text::Utf16ToUtf8(c.installPath);
        // Being cacheable is a property of the version; nothing has been indexed here, so no
        // package is cached yet.
        EXPECT_FALSE(package.IsCached());
    }

    // The folder: the install path is relative to installed.json's folder; without one the
    // vendor folder and the name.
    PackageModel byPath = Model(u"acme/foo", u"1.0", {}, u"../other/./place/");
    // Starting from vendor/composer, ../other/./place/ leads to vendor/other/place: the dot
    // segment and the trailing slash must both disappear, since the result is compared as text.
    EXPECT_EQ(ComposerPackageProject::ResolveFullPackagePath(*node, byPath),
              U16((root_ / "vendor/other/place").string()));
    PackageModel byName = Model(u"acme/foo", u"1.0");
    EXPECT_EQ(ComposerPackageProject::ResolveFullPackagePath(*node, byName), U16((root_ / "vendor/acme/foo").string()));

    // Missing arguments, in the order they are tested.
    auto paramOf = [&](auto make) {
        // Turns the exception into the name of the missing argument. If nothing is thrown the
        // result is an empty string, which matches none of the expected names.
        try {
            make();
        } catch (const quorvale::ArgumentNullException& e) {
            return e.ParamName();
        }
        return std::string();
    };
    // Each call supplies one more argument than the call before it, so each reaches the next
    // check. The owner is tested last although it is the first parameter.
    EXPECT_EQ(paramOf([&] { ComposerPackageProject(nullptr, nullptr, nullptr); }), "composerNode");
    EXPECT_EQ(paramOf([&] { ComposerPackageProject(nullptr, node, nullptr); }), "model");
    EXPECT_EQ(paramOf([&] { ComposerPackageProject(nullptr, node, &byName); }), "owner");
    owner->Dispose();
}

TEST_F(ComposerPackageProjectTest, FileRulesOfAPackageFolder) {
    struct Case {
        const char* path;
        bool included, outside;
    };
    // A tests folder is skipped directly below the package, but kept below src or lib; src/test is
    // skipped, and Tests with a capital is kept. A path outside the package folder still counts as
    // included and is only reported through the third argument, so callers must look at both
    // results.
    const Case cases[] = {
        {"/v/p/src/Foo.php", true, false},       {"/v/p/src/tests/Foo.php", true, false},
        {"/v/p/lib/tests/Foo.php", true, false}, {"/v/p/tests/Foo.php", false, false},
        {"/v/p/src/test/Foo.php", false, false}, {"/v/p/Tests/Foo.php", true, false},
        {"/v/other/Foo.php", true, true},        {"/v/p", true, false},
    };
    for (const Case& c : cases) {
        bool outside = false;
        EXPECT_EQ(ComposerPackageProject::IsIncludedPath(u"/v/p", U16(c.path), outside), c.included) << c.path;
        EXPECT_EQ(outside, c.outside) << c.path;
    }
}

TEST_F(ComposerPackageProjectTest, RequiredBooksAndPackagesBecomeTheFolderReferences) {
    auto owner = std::make_shared<WorkspaceProject>(U16(root_.string()));
    auto node = Node(root_);
    PackageModel fooModel = Model(u"acme/foo", u"1.0");
    // Seven requirements, of which two should add a reference. The others cover a platform entry,
    // a book that is present by default, an unknown book, the package itself and a package that is
    // not installed.
    fooModel.Require.emplace();
    (*fooModel.Require)[u"php"] = u">=8.1";
    (*fooModel.Require)[u"ext-intl"] = u"*"; // a default book already
    (*fooModel.Require)[u"ext-redis"] = u"*";
    (*fooModel.Require)[u"ext-nosuchbook"] = u"*";
    (*fooModel.Require)[u"Acme/Bar"] = u"^2";
    (*fooModel.Require)[u"acme/foo"] = u"*";
    (*fooModel.Require)[u"missing/pkg"] = u"^1";
    PackageModel barModel = Model(u"acme/bar", u"2.0");
    auto foo = std::make_shared<ComposerPackageProject>(owner, node, &fooModel);
    auto bar = std::make_shared<ComposerPackageProject>(owner, node, &barModel);
    // The keys are lower case while the requirement is spelled Acme/Bar, so finding bar shows that
    // the lookup ignores case.
    nodes::project::packages::PackagesByName byName{{u"acme/foo", foo}, {u"acme/bar", bar}};

    auto& provider = library::LibraryNodesProvider::Instance();
    // bar requires nothing, so its references are just the default books. Measuring them here
    // avoids a fixed count that would break whenever the default set changes.
    const auto plain = bar->GetReferencesForModel(provider, byName);
    const auto required = foo->GetReferencesForModel(provider, byName);
    // The default books, then in the order of the requirements (keys sorted) the installed
    // package and the redis book; not the package itself, nothing for "php" or what is missing.
    ASSERT_EQ(required.size(), plain.size() + 2);
    EXPECT_EQ(required[plain.size()], bar);
    const auto& redis = required.back();
    EXPECT_TRUE(redis->GetClass(syntax::QualifiedName::Parse(u"Redis", true)));
    // Shows that the Redis class comes from the requirement and is not already in one of the
    // default books.
    for (const auto& reference : plain)
        EXPECT_FALSE(reference->GetClass(syntax::QualifiedName::Parse(u"Redis", true)));
    owner->Dispose();
}

TEST_F(ComposerPackageProjectTest, IndexesFromSourcesCachesStableVersionsAndMerges) {
    // Each source file below stands for one rule, and its class name says what is expected:
    // classes starting with Skip must not be found later, the others must be.
    File("vendor/acme/foo/composer.json", "{}");
    File("vendor/acme/foo/src/Foo.php", "<?php namespace Acme; class Foo {} function foo_helper() {}");
    File("vendor/acme/foo/src/tests/Keep.php", "<?php namespace Acme; class Keep {}");
    File("vendor/acme/foo/tests/Skip.php", "<?php class SkipTests {}");
    File("vendor/acme/foo/src/test/Skip.php", "<?php class SkipSrcTest {}");
    File("vendor/acme/foo/src/Upper.PHP", "<?php class SkipUpper {}");
    File("vendor/acme/foo/src/nocode.php", "class SkipNoCode {}");
    File("vendor/acme/bar/Bar.php", "<?php namespace Acme; class Bar extends Foo {}");
    File("vendor/acme/live/Live.php", "<?php namespace Acme; class Live {}");
    // A name without a vendor part puts the package directly below vendor and its stub directly
    // below the cache folder, as solo.1.0.json.gz.
    File("vendor/solo/Solo.php", "<?php class Solo {}");
    File("vendor/phpstan/php-8-stubs/stubs.php", "<?php class SkipStubs {}");
    workspace_.Write("elsewhere/Linked.php", "<?php class SkipLinked {}");
    File("vendor/acme/tool/tool.phar",
         nodes::project::testing::BuildPharBytes("<?php __HALT_COMPILER(); ?>\r\n",
                                                 {{"src/InPhar.php", "<?php class InPhar {}"}}));
    // The package folder exists below vendor only as a link to a folder outside the project, and
    // such a package is not taken.
    fs::create_directory_symlink(workspace_.Path() / "elsewhere", root_ / "vendor/acme/linked");
    // Seven packages are listed but five are taken: phpstan/php-8-stubs and the linked package
    // drop out.
    Installed({Package("acme/foo", "1.0.0"), Package("acme/bar", "2.0.0"), Package("acme/live", "dev-main"),
               Package("solo", "1.0"), Package("phpstan/php-8-stubs", "0.1.0"), Package("acme/linked", "1.0.0"),
               Package("acme/tool", "3.0.0")});
    // An older stub format is not used: bar is parsed again and its stub replaced.
    ASSERT_TRUE(library::PackageStubCache::Instance().TryCacheStub(
        library::StubId{u"acme/bar", u"2.0.0"}, std::string_view(R"({"nodes_v":15,"t":[{"n":"Acme\\OldBar"}]})")));

    // Declared outside the block so that the first run's stub survives both the end of that run
    // and the wiping of the cache.
    std::string fooStub;
    {
        Indexing indexing(root_);
        ASSERT_EQ(indexing.references->AllNodeReferences().size(), 1u);
        const auto packages = indexing.references->AllNodeReferences()[0]->Packages();
        std::vector<std::u16string> names;
        for (const auto& package : packages)
            names.push_back(package->Name());
        // The order is that of installed.json, and the names are known before the indexing job has
        // been waited for.
        EXPECT_EQ(names, (std::vector<std::u16string>{u"acme/foo", u"acme/bar", u"acme/live", u"solo", u"acme/tool"}));
        indexing.Wait();

        // Four stubs for five packages, because acme/live is at dev-main and so is not cached. The
        // stub planted for acme/bar has the same file name as the new one, so only the failed
        // lookup of Acme\OldBar below proves that it was replaced.
        EXPECT_EQ(StubFiles(), (std::vector<std::string>{"acme/bar.2.0.0.json.gz", "acme/foo.1.0.0.json.gz",
                                                         "acme/tool.3.0.0.json.gz", "solo.1.0.json.gz"}));
        // The live package first, then one library over the merged stubs.
        const auto references = indexing.references->References();
        // Four cached packages share one reference, and a package that cannot be cached keeps its
        // own with a live folder. That is why the count is two and not five.
        ASSERT_EQ(references.size(), 2u);
        auto live = std::dynamic_pointer_cast<const ComposerPackageProject>(references[0]);
        ASSERT_TRUE(live);
        EXPECT_EQ(live->Name(), u"acme/live");
        EXPECT_TRUE(live->Folder());
        EXPECT_TRUE(indexing.references->AllNodeReferences()[0]->CachedNode());

        // The archive's entries went into the package's stub.
        for (std::u16string_view name : {u"Acme\\Foo", u"Acme\\Keep", u"Acme\\Bar", u"Acme\\Live", u"Solo", u"InPhar"})
            EXPECT_TRUE(indexing.Finds(name)) << quorvale::text::Utf16ToUtf8(name);
        EXPECT_TRUE(indexing.Log().Has("I Processing PHAR file '" + (root_ / "vendor/acme/tool/tool.phar").string()));
        for (std::u16string_view name :
             {u"SkipTests", u"SkipSrcTest", u"SkipUpper", u"SkipNoCode", u"SkipStubs", u"SkipLinked", u"Acme\\OldBar"})
            EXPECT_FALSE(indexing.Finds(name)) << quorvale::text::Utf16ToUtf8(name);
        EXPECT_TRUE(indexing.project->Tables()->GetFunction(syntax::QualifiedName::Parse(u"Acme\\foo_helper", true)));
        EXPECT_TRUE(indexing.Log().Has("I Processing packages in "));
        EXPECT_TRUE(indexing.Log().Has("I Storing package acme/foo@1.0.0 cache ..."));
        EXPECT_FALSE(indexing.Log().Has("E ")) << indexing.Log().Lines().size();
        // Has to be read before the cache folder is removed further down.
        fooStub = ReadStub("acme/foo.1.0.0.json.gz");
    }
    // The counter is shared by the whole process, so a count left over from this run would carry
    // on into later tests.
    EXPECT_EQ(nodes::project::containers::IndexingCounter::Instance().Count(), 0);

    // A second start loads the stable packages from the cache.
    {
        Indexing indexing(root_);
        indexing.Wait();
        // The four are the stubs listed above. acme/live has none, so it is parsed from its
        // sources on every start.
        EXPECT_TRUE(indexing.Log().Has("I Loaded 4 package(s) from cache in ")) << indexing.Log().Lines().front();
        for (std::u16string_view name : {u"Acme\\Foo", u"Acme\\Keep", u"Acme\\Bar", u"Acme\\Live", u"Solo"})
            EXPECT_TRUE(indexing.Finds(name)) << quorvale::text::Utf16ToUtf8(name);
        ASSERT_EQ(indexing.references->References().size(), 2u);
    }

    // Indexing the same sources again writes the same stub.
    fs::remove_all(CacheFolder());
    {
        Indexing indexing(root_);
        indexing.Wait();
        // Equality byte for byte means that a stub may depend only on the sources, not on the time
        // of writing or the order in which files finished parsing.
        EXPECT_EQ(ReadStub("acme/foo.1.0.0.json.gz"), fooStub);
    }
}

TEST_F(ComposerPackageProjectTest, DuplicateNamesFailTheParsingButCachedPackagesAreMerged) {
    File("vendor/acme/foo/Foo.php", "<?php namespace Acme; class Foo {}");
    File("vendor/acme/bar/Bar.php", "<?php namespace Acme; class Bar {}");
    // The stub names a class that Bar.php does not declare. Finding CachedBar later therefore
    // proves that the package came from the cache and not from its sources.
    ASSERT_TRUE(library::PackageStubCache::Instance().TryCacheStub(
        library::StubId{u"acme/bar", u"2.0.0"}, std::string_view(R"({"nodes_v":16,"t":[{"n":"Acme\\CachedBar"}]})")));
    // The first two names differ only in case, and that is enough to make them duplicates.
    Installed({Package("acme/foo", "1.0.0"), Package("Acme/Foo", "1.0.1"), Package("acme/bar", "2.0.0")});
    Indexing indexing(root_);
    indexing.Wait();
    EXPECT_TRUE(indexing.Log().Has("E Processing packages errored: "));
    // The failure stops the parsed packages from being stored, so acme/foo has no stub, but it
    // leaves the existing stub of acme/bar in place.
    EXPECT_EQ(StubFiles(), (std::vector<std::string>{"acme/bar.2.0.0.json.gz"}));
    EXPECT_TRUE(indexing.Finds(u"Acme\\CachedBar"));
    EXPECT_FALSE(indexing.Finds(u"Acme\\Foo"));
    // The indexing count must return to zero after a failed run too, not only after a successful
    // one.
    EXPECT_EQ(nodes::project::containers::IndexingCounter::Instance().Count(), 0);
}

TEST_F(ComposerPackageProjectTest, FileChangesApplyWhileSettlingOnly) {
    File("vendor/acme/live/A.php", "<?php class LiveA {}");
    File("vendor/acme/live/B.php", "<?php class LiveB {}");
    Installed({Package("acme/live", "dev-main")});
    // Set before indexing starts, so that the job stays in its settle wait long enough for the
    // test to change files during it.
    ComposerReferencesSetup::SetSettle(600s);
    Indexing indexing(root_);
    const auto node = indexing.composerNodes->Nodes()->at(0);
    const auto package = indexing.references->AllNodeReferences()[0]->Packages().at(0);
    // Parsed, and now waiting for the package to settle.
    for (int i = 0; i < 2000 && !(package->Folder() && package->Folder()->NodeCount() == 2); ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(package->Folder()->NodeCount(), 2u);

    const std::u16string a = U16((root_ / "vendor/acme/live/A.php").string());
    // The file has to be gone before the change is reported, since the handler decides by what it
    // then finds on disk.
    fs::remove(root_ / "vendor/acme/live/A.php");
    indexing.references->OnVendorFileChanged(nodes::project::VendorFileChangeEventArgs(node, u"file://" + a));
    for (int i = 0; i < 2000 && package->Folder()->GetNode(a); ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(package->Folder()->GetNode(a)) << "a deletion during the settle wait removes the file's node";

    // The job is already waiting with the 600 second value, so it has to pick up the new one
    // during the wait; otherwise Wait would last for minutes.
    ComposerReferencesSetup::SetSettle(0ms);
    indexing.Wait();
    EXPECT_TRUE(StubFiles().empty()) << "a development version is never cached";
    ASSERT_EQ(indexing.references->References().size(), 1u);
    // The same object stays in the references: an uncached package is not swapped for a merged
    // library when its job ends.
    EXPECT_EQ(indexing.references->References()[0], package);

    // After the job, changes are recorded but not applied.
    const std::u16string b = U16((root_ / "vendor/acme/live/B.php").string());
    fs::remove(root_ / "vendor/acme/live/B.php");
    indexing.references->OnVendorFileChanged(nodes::project::VendorFileChangeEventArgs(node, b));
    // There is no event to wait for when nothing should happen, so this gives a wrongly applied
    // change time to show.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(package->Folder()->GetNode(b));
    // Only B.php is counted. The deletion of A.php was applied during the settle wait and is no
    // longer pending.
    EXPECT_EQ(package->DirtyFileCount(), 1u);
}

TEST_F(ComposerPackageProjectTest, HostileInstallPathsAreNotIndexedNorCached) {
    File("vendor/evil/evil.php", "<?php class Evil {}");
    workspace_.Write("x/Outside.php", "<?php class OutsideX {}");
    // Taken from vendor/composer, ../.. is the project itself and .. is the vendor folder. The
    // last entry has no install path, so its name is appended to vendor: ws/vendor/../../x is the
    // folder x beside ws.
    Installed({
        R"({"name":"evil/root","version":"1.0.0","install-path":"/"})",
        R"({"name":"evil/project","version":"1.0.0","install-path":"../.."})",
        R"({"name":"evil/vendor","version":"1.0.0","install-path":".."})",
        R"({"name":"../../x","version":"1.0.0"})",
    });
    Indexing indexing(root_);
    indexing.Wait();
    // Collects the packages that were accepted; the three refused ones must not appear even as
    // empty packages.
    std::vector<std::u16string> indexed;
    for (const auto& package : indexing.references->AllNodeReferences()[0]->Packages())
        indexed.push_back(package->Name());
    // Only the package outside the workspace is read, and it is never cached.
    EXPECT_EQ(indexed, (std::vector<std::u16string>{u"../../x"}));
    EXPECT_TRUE(indexing.Finds(u"OutsideX"));
    // evil.php lies inside both the project and the vendor folder, so indexing either of those as
    // a package would have found this class.
    EXPECT_FALSE(indexing.Finds(u"Evil"));
    EXPECT_TRUE(indexing.Log().Has("I Package evil/root is not indexed: "));
    // The version 1.0.0 would normally be cached; lying outside the vendor folder is what keeps
    // this package out.
    EXPECT_TRUE(StubFiles().empty());
    // Nothing was written anywhere in the workspace either.
    for (fs::recursive_directory_iterator it(workspace_.Path()), end; it != end; ++it)
        EXPECT_EQ(it->path().string().find(".json.gz"), std::string::npos) << it->path();
}

TEST(ComposerReferencesTest, ElapsedTimesInTimeSpanForm) {
    EXPECT_EQ(ComposerReferences::FormatElapsed(0s), u"00:00:00");
    EXPECT_EQ(ComposerReferences::FormatElapsed(1500ms), u"00:00:01.5000000");
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, and 100 ns is one unit of the seventh
    // decimal. The fraction is left out when it is zero and otherwise always has seven digits.
    EXPECT_EQ(ComposerReferences::FormatElapsed(3723s + 100ns), u"01:02:03.0000001");
    // 49 hours are 2 days and 1 hour; the day part with its dot appears only when there is at
    // least one full day.
    EXPECT_EQ(ComposerReferences::FormatElapsed(std::chrono::hours(49)), u"2.01:00:00");
}

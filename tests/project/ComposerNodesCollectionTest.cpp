// The composer view of a project on temporary trees watched by the real
// folder watcher: vendor folders (moved by "vendor-dir"), nested composer.json
// files and the PSR rule of a file, the life of an installed.json node as the
// file is touched, deleted, broken and written again, which vendor files are
// left to the workspace, the static tests, a forced refresh, and the project
// that owns the view.
#include "ComposerSupport.h"
#include "TempFolder.h"

#include "library/stubs/PackageStubCache.h"
#include "project/composer/ComposerNodesCollection.h"
#include "project/composer/ComposerReferencesSetup.h"
#include "syntax/QualifiedName.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

using namespace quorvale::php::nodes::project;
using namespace quorvale::php::nodes::project::testing;
using quorvale::testing::TempFolder;
namespace fs = std::filesystem;

// The smallest file that yields a package. The install path is relative to the folder of
// installed.json, so ../acme/lib means acme/lib in the vendor folder.
constexpr const char* kInstalled = R"({"packages": [{"name": "acme/lib", "version": "1.0.0",
    "install-path": "../acme/lib"}], "packages-dev": []})";

/// Records both events of a collection.
class Recorder {
public:
    explicit Recorder(ComposerNodesCollection& collection) {
        collection.OnComposerNodeChanged().Add([this](ComposerNodesCollection&, const ComposerNodeChangeEventArgs& e) {
            // The lock lets a test poll the lists while a handler appends to them.
            std::lock_guard lock(mutex_);
            changes_.push_back(e);
        });
        collection.OnVendorFileChanged().Add([this](ComposerNodesCollection&, const VendorFileChangeEventArgs& e) {
            std::lock_guard lock(mutex_);
            vendorFiles_.push_back(e);
        });
    }
    // Returns a copy made under the lock, so the caller can walk through it while further events
    // come in.
    std::vector<ComposerNodeChangeEventArgs> Changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }
    std::vector<VendorFileChangeEventArgs> VendorFiles() const {
        std::lock_guard lock(mutex_);
        return vendorFiles_;
    }
    // Compares with the path exactly as the event carried it, so an event that names the file by a
    // URI is not found here.
    bool SawVendorFile(const fs::path& path) const {
        for (const auto& e : VendorFiles())
            if (e.PathOrUri == U16(path))
                return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<ComposerNodeChangeEventArgs> changes_;
    std::vector<VendorFileChangeEventArgs> vendorFiles_;
};

/// A project folder with a composer.json and a staging folder beside it.
struct Tree {
    // Has to stay the first member, because the two paths below are built from it during
    // construction.
    TempFolder temp;
    fs::path root = temp / "project";
    fs::path staging = temp / "staging";

    explicit Tree(const std::string& composerJson = "{}") {
        // Both folders are made before a test creates its project, so a watcher finds the root in
        // place.
        fs::create_directories(root);
        fs::create_directories(staging);
        Write("composer.json", composerJson);
    }
    fs::path Write(const std::string& relative, const std::string& text) const {
        return temp.Write("project/" + relative, text);
    }
    /// Waits until the file system's clock has passed `time`, so that the
    /// next write gets a later time stamp.
    void WaitForClockPast(fs::file_time_type time) const {
        fs::path probe = staging / "clock";
        // Writes the probe again on each round and compares the stamp the file system gave it,
        // which avoids any guess about how fine its clock is.
        ASSERT_TRUE(WaitFor([&] {
            std::ofstream(probe) << "x";
            return fs::last_write_time(probe) > time;
        }));
    }
};

TEST(ComposerNodesCollectionTest, AMovedVendorFolderHoldsTheVendorFilesAndItsInstalledJsonIsLoaded) {
    // The vendor folder is moved and the bin folder is blank. A blank setting counts as not given,
    // so the check further down expects the default vendor/bin, which does not move along with the
    // vendor folder.
    Tree tree(R"({"config": {"vendor-dir": "lib/vendor", "bin-dir": "  "}})");
    tree.Write("lib/vendor/composer/installed.json", kInstalled);
    // Without the second argument composer support is on, and the project makes its own view.
    auto project = ComposerTestProject::Create(tree.root);
    auto composer = project->ComposerNodes();
    ASSERT_TRUE(composer);

    std::shared_ptr<const ComposerNodeList> nodes = composer->Nodes();
    ASSERT_EQ(nodes->size(), 1u);
    EXPECT_EQ(Utf8((*nodes)[0]->Path().View()), (tree.root / "lib/vendor/composer/installed.json").string());
    EXPECT_EQ(Utf8((*nodes)[0]->VendorPath().View()), (tree.root / "lib/vendor").string());

    quorvale::text::SharedString installed, vendor;
    EXPECT_TRUE(composer->IsVendorFile(U16(tree.root / "lib/vendor/acme/lib/src/A.php"), installed, vendor));
    EXPECT_EQ(Utf8(installed.View()), (tree.root / "lib/vendor/composer/installed.json").string());
    EXPECT_EQ(Utf8(vendor.View()), (tree.root / "lib/vendor").string());
    // A file URI and other letter case in the folder name still lead to the same vendor folder.
    EXPECT_TRUE(composer->IsVendorFile(u"file://" + U16(tree.root / "lib/Vendor/x.php"), installed, vendor));
    // The first path lies in the default vendor folder, which no longer counts after the move. The
    // second shares only the beginning of the name, so the comparison has to stop at a folder
    // boundary.
    for (const char* outside : {"vendor/acme/lib/A.php", "lib/vendors/x.php", "src/A.php"}) {
        EXPECT_FALSE(composer->IsVendorFile(U16(tree.root / outside), installed, vendor)) << outside;
        // The earlier calls filled both outputs, so a negative answer must clear them.
        EXPECT_TRUE(installed.IsNull() && vendor.IsNull()) << outside;
    }

    ComposerJsonNode node;
    // The folder is given with a trailing slash and must still find the same composer.json.
    ASSERT_TRUE(composer->GetOrUpdateComposerJson(U16(tree.root) + u"/", false, node));
    EXPECT_EQ(Utf8(node.BinDir.View()), (tree.root / "vendor/bin").string());
    EXPECT_EQ(Utf8(node.ComposerJsonPath.View()), (tree.root / "composer.json").string());
    EXPECT_TRUE(project->logger->Lines().empty());
}

TEST(ComposerNodesCollectionTest, TheOuterComposerJsonAnswersAndTheInnerOneOnlyOnceLoaded) {
    Tree tree(R"({"autoload": {"psr-4": {"App\\": "src/", "Any\\": ""}}})");
    tree.Write("packages/inner/composer.json", R"({"autoload": {"psr-0": {"Inner_": "src/"}}})");
    // Composer is off in the project and the view is made by hand, so nothing is loaded until the
    // test asks for it.
    auto project = ComposerTestProject::Create(tree.root, false);
    auto composer = std::make_shared<ComposerNodesCollection>(project.get());

    quorvale::text::SharedString dir;
    PsrRule rule;
    EXPECT_FALSE(composer->TryGetPsrRule(U16(tree.root / "src/A.php"), dir, rule)) << "nothing known yet";

    ComposerJsonNode node;
    // This overload gets a start folder and a relative path. The composer.json in the start folder
    // is taken, although another one lies nearer to the file, and only that one is remembered.
    ASSERT_TRUE(composer->GetOrUpdateComposerJson(U16(tree.root), u"packages/inner/src/Inner/X.php", node));
    EXPECT_EQ(Utf8(node.ComposerJsonPath.View()), (tree.root / "composer.json").string());
    EXPECT_EQ(composer->ComposerJsons()->size(), 1u);

    // Both rules of the root fit this file; the one with the more exact folder, src/, is expected.
    ASSERT_TRUE(composer->TryGetPsrRule(U16(tree.root / "src/Http/A.php"), dir, rule));
    EXPECT_EQ(Utf8(dir.View()), tree.root.string());
    EXPECT_EQ(Utf8(rule.ToString()), "'App\\' => 'src/'");
    ASSERT_TRUE(composer->TryGetPsrRule(U16(tree.root / "packages/inner/src/Inner/X.php"), dir, rule));
    EXPECT_EQ(Utf8(rule.Prefix.View()), "Any\\") << "the inner composer.json is not known yet";

    ASSERT_TRUE(composer->GetOrUpdateComposerJson(U16(tree.root / "packages/inner"), false, node));
    ASSERT_TRUE(composer->TryGetPsrRule(U16(tree.root / "packages/inner/src/Inner/X.php"), dir, rule));
    EXPECT_EQ(Utf8(dir.View()), (tree.root / "packages/inner").string());
    EXPECT_EQ(Utf8(rule.ToString()), "'Inner_' => 'src/'");
    EXPECT_EQ(rule.Kind, 1);
    EXPECT_FALSE(composer->TryGetPsrRule(U16(tree.root / "packages/inner/tests/T.php"), dir, rule))
        << "the nearest composer.json ends the search";
    EXPECT_TRUE(dir.IsNull());
    // This file lies beside the project folder, so not even the rule with the empty folder
    // applies.
    EXPECT_FALSE(composer->TryGetPsrRule(U16(tree.temp.Path() / "other/src/A.php"), dir, rule));

    // A folder without composer.json is not remembered; one that loses it loses its entry.
    EXPECT_FALSE(composer->GetOrUpdateComposerJson(U16(tree.root / "src"), false, node));
    fs::remove(tree.root / "packages/inner/composer.json");
    EXPECT_FALSE(composer->GetOrUpdateComposerJson(U16(tree.root / "packages/inner"), true, node));
    // The root and the inner folder made two entries. The failed call for src added none and the
    // deleted composer.json took one away, which leaves the root.
    EXPECT_EQ(composer->ComposerJsons()->size(), 1u);
    EXPECT_FALSE(composer->GetOrUpdateComposerJson(u"", false, node));
}

TEST(ComposerNodesCollectionTest, AnInstalledJsonNodeFollowsItsFileThroughTheWatcher) {
    Tree tree;
    fs::path installed = tree.Write("vendor/composer/installed.json", kInstalled);
    // The folder exists before the watcher starts, so the later write into it does not depend on a
    // new folder being noticed first.
    fs::create_directories(tree.root / "vendor/acme/lib/src");
    auto project = ComposerTestProject::Create(tree.root);
    auto composer = project->ComposerNodes();
    ASSERT_TRUE(composer);
    ASSERT_EQ(composer->Nodes()->size(), 1u);
    // Held by the test, so that the node can still be compared and examined after the view has
    // dropped it.
    std::shared_ptr<ComposerNode> first = composer->Nodes()->front();
    ASSERT_TRUE(first->Installed()->Packages);
    EXPECT_EQ(Utf8(first->Installed()->Packages->front().Name.View()), "acme/lib");
    EXPECT_TRUE(project->HasComposerPackages());
    Recorder events(*composer);
    auto changes = [&] { return events.Changes().size(); };

    // Opened for writing and closed unchanged: the time stamp stays, nothing is read.
    { std::fstream(installed, std::ios::in | std::ios::out); }
    // That nothing happens cannot be waited for. A second file is written instead, and once its
    // event has arrived the earlier opening must have been dealt with.
    fs::path sentinel = tree.root / "vendor/acme/lib/src/A.php";
    WriteWhole(tree.staging, sentinel, "<?php class A {}");
    ASSERT_TRUE(WaitFor([&] { return events.SawVendorFile(sentinel); }));
    EXPECT_EQ(changes(), 0u);
    // The write may raise more than one event, so each one for this file is checked for its node.
    for (const auto& e : events.VendorFiles()) {
        if (e.PathOrUri == U16(sentinel)) {
            EXPECT_EQ(e.Node, first);
        }
    }

    fs::remove(installed);
    ASSERT_TRUE(WaitFor([&] { return changes() == 1; }));
    // A deletion is announced with an old node and no new one. The node is disposed, and the
    // project no longer counts as having packages.
    EXPECT_EQ(events.Changes()[0].OldNode, first);
    EXPECT_EQ(events.Changes()[0].NewNode, nullptr);
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_TRUE(composer->Nodes()->empty());
    EXPECT_FALSE(project->HasComposerPackages());

    WriteWhole(tree.staging, installed, kInstalled);
    ASSERT_TRUE(WaitFor([&] { return changes() == 2; }));
    std::shared_ptr<ComposerNode> second = events.Changes()[1].NewNode;
    // The file comes back as a new node and not as a change of the old one, since the list was
    // empty in between.
    EXPECT_EQ(events.Changes()[1].OldNode, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(composer->Nodes()->front(), second);

    // A file whose time stamp has not changed is not read again, as the opening above shows. The
    // broken text therefore needs a later stamp than the one the node remembers.
    tree.WaitForClockPast(second->LastWriteTimeUtc());
    // The temporary stream is closed at the end of the statement, so the unfinished JSON is on
    // disk before the wait begins.
    std::ofstream(installed, std::ios::binary) << R"({"packages": [)";
    ASSERT_TRUE(WaitFor([&] { return changes() == 3; }));
    // A file that can no longer be read counts as absent, so its node goes just as it did on
    // deletion.
    EXPECT_EQ(events.Changes()[2].OldNode, second);
    EXPECT_EQ(events.Changes()[2].NewNode, nullptr);
    std::vector<std::string> log = project->logger->Lines();
    ASSERT_EQ(log.size(), 3u) << "logged before the node went";
    for (const std::string& line : log)
        EXPECT_EQ(line.rfind("E Parsing '" + installed.string() + "' errored: ", 0), 0u) << line;

    // No wait for the clock is needed here: the failed read left no node whose time stamp could be
    // equal.
    std::ofstream(installed, std::ios::binary) << kInstalled;
    ASSERT_TRUE(WaitFor([&] { return changes() == 4; }));
    EXPECT_EQ(events.Changes()[3].OldNode, nullptr);
    ASSERT_NE(events.Changes()[3].NewNode, nullptr);
    EXPECT_EQ(composer->Nodes()->size(), 1u);
    // Still the three lines of the broken file, so reading the good text added none.
    EXPECT_EQ(project->logger->Count(), 3u);
}

TEST(ComposerNodesCollectionTest, AnEditedComposerJsonReplacesItsEntryOnItsFileEvent) {
    Tree tree(R"({"autoload": {"psr-4": {"A\\": "src/"}}})");
    auto project = ComposerTestProject::Create(tree.root);
    auto composer = project->ComposerNodes();
    ComposerJsonNode node;
    // The entry must exist before the edit, because the test is about replacing it and not about
    // making it.
    ASSERT_TRUE(composer->GetOrUpdateComposerJson(U16(tree.root), false, node));
    EXPECT_EQ(Utf8(node.VendorDir.View()), (tree.root / "vendor").string());

    std::ofstream(tree.root / "composer.json", std::ios::binary)
        << R"({"config": {"vendor-dir": "deps"}, "autoload": {"psr-4": {"B\\": "lib/"}}})";
    ASSERT_TRUE(WaitFor([&] {
        // One snapshot is kept in a local, so that the search and the end it is compared with
        // belong to the same map. Entries are found by folder and not by the path of the
        // composer.json.
        auto jsons = composer->ComposerJsons();
        auto found = jsons->find(U16(tree.root));
        return found != jsons->end() && Utf8(found->second->VendorDir.View()) == (tree.root / "deps").string();
    }));
    quorvale::text::SharedString dir, installed, vendor;
    PsrRule rule;
    ASSERT_TRUE(composer->TryGetPsrRule(U16(tree.root / "lib/X.php"), dir, rule));
    EXPECT_EQ(Utf8(rule.Prefix.View()), "B\\");
    // The old rule has to go together with the old vendor folder. Otherwise files would be judged
    // by a mixture of both texts.
    EXPECT_FALSE(composer->TryGetPsrRule(U16(tree.root / "src/X.php"), dir, rule));
    EXPECT_TRUE(composer->IsVendorFile(U16(tree.root / "deps/a/b/c.php"), installed, vendor));
    EXPECT_FALSE(composer->IsVendorFile(U16(tree.root / "vendor/a/b/c.php"), installed, vendor));
}

TEST(ComposerNodesCollectionTest, FilesOfNoPackageAreLeftToTheWorkspace) {
    Tree tree;
    tree.Write("vendor/composer/installed.json", kInstalled);
    fs::create_directories(tree.temp / "elsewhere/pkg/src");
    fs::create_directories(tree.root / "vendor/linked");
    // The link makes a package appear in the vendor folder while its files lie outside the
    // project.
    fs::create_directory_symlink(tree.temp / "elsewhere/pkg", tree.root / "vendor/linked/pkg");
    auto project = ComposerTestProject::Create(tree.root, false);
    auto composer = std::make_shared<ComposerNodesCollection>(project.get());
    // Loads the node before the recorder is attached, so the change it announces does not show up
    // in the lists below.
    ASSERT_TRUE(composer->TryHandle(U16(tree.root / "vendor/composer/installed.json"), false));
    ASSERT_EQ(composer->Nodes()->size(), 1u);
    Recorder events(*composer);

    struct Case {
        const char* path;
        bool handled;
    };
    // Files directly in vendor/composer are left alone in any letter case, except for
    // installed.json, while those in a deeper folder are taken. Files made for an IDE and files of
    // a linked package are left too. Of the PHP files named here none is written, so the answer
    // does not depend on their content.
    const Case cases[] = {
        {"vendor/composer/autoload_real.php", false},
        {"vendor/Composer/autoload_static.php", false},
        {"vendor/composer/.cache/x.php", true},
        {"vendor/composer/installed.json", true},
        {"vendor/_laravel_idea/_ide_helper.php", false},
        {"vendor/_laravel_ide/discover.php", false},
        {"vendor/acme/lib/ide.json", false},
        {"vendor/acme/lib/.phpstorm.meta.php", false},
        {"vendor/linked/pkg/src/B.php", false},
        {"vendor/acme/lib/src/A.php", true},
        {"vendor/autoload.php", true},
        {"src/A.php", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composer->TryHandle(U16(tree.root / c.path), true), c.handled) << c.path;
    // Only the handled paths may have raised an event, once each and in the order of the calls.
    std::vector<std::string> raised;
    for (const auto& e : events.VendorFiles()) {
        raised.push_back(fs::relative(Utf8(e.PathOrUri), tree.root).string());
        EXPECT_EQ(e.Node, composer->Nodes()->front());
    }
    EXPECT_EQ(raised, (std::vector<std::string>{"vendor/composer/.cache/x.php", "vendor/composer/installed.json",
                                                "vendor/acme/lib/src/A.php", "vendor/autoload.php"}));
    // The installed.json among the paths was unchanged, so it counts as a vendor file event but
    // does not replace its node.
    EXPECT_TRUE(events.Changes().empty());

    // A handler's failure is logged and the event still counts as handled.
    composer->OnVendorFileChanged().Add(
        [](ComposerNodesCollection&, const VendorFileChangeEventArgs&) { throw std::runtime_error("boom"); });
    EXPECT_TRUE(composer->TryHandle(U16(tree.root / "vendor/acme/lib/src/A.php"), true));
    // The log holds this one line, so none of the calls in the table logged anything.
    EXPECT_EQ(project->logger->Lines(), std::vector<std::string>{"E Handling file change: boom"});
}

TEST(ComposerNodesCollectionTest, StaticTestsOfPathsAndPackages) {
    struct CacheCase {
        const char* path;
        bool cache;
    };
    // The folder after vendor/composer has to be exactly eight lower-case hex digits: seven, nine
    // or capitals do not count. Nothing may stand between the two folder names, and "vendor"
    // itself has to be in lower case. Paths, URIs and Windows separators are all accepted, and a
    // doubled vendor folder is no obstacle.
    const CacheCase cacheCases[] = {
        {"/p/vendor/composer/0a1b2c3d/x.php", true},
        {"file:///p/vendor/composer/0a1b2c3d", true},
        {"C:\\p\\vendor\\composer\\deadbeef\\src\\x.php", true},
        {"/p/vendor/composer/0A1B2C3D/x.php", false},
        {"/p/vendor/composer/0a1b2c3/x.php", false},
        {"/p/vendor/composer/0a1b2c3d0/x.php", false},
        {"/p/vendor/x/composer/0a1b2c3d/x.php", false},
        {"/p/Vendor/composer/0a1b2c3d/x.php", false},
        {"/p/vendor/vendor/composer/0a1b2c3d", true},
        {"/p/composer/0a1b2c3d/x.php", false},
    };
    for (const CacheCase& c : cacheCases)
        EXPECT_EQ(ComposerNodesCollection::IsComposerCachePath(quorvale::text::Utf8ToUtf16(c.path)), c.cache) << c.path;

    // Both parts have to match as a pair and in exact letter case; each of the three refusals
    // below changes one of them.
    EXPECT_TRUE(ComposerNodesCollection::IsPackageIgnored(u"phpstan", u"php-8-stubs"));
    EXPECT_FALSE(ComposerNodesCollection::IsPackageIgnored(u"PHPStan", u"php-8-stubs"));
    EXPECT_FALSE(ComposerNodesCollection::IsPackageIgnored(u"phpstan", u"phpstan"));
    EXPECT_FALSE(ComposerNodesCollection::IsPackageIgnored(u"jetbrains", u"php-8-stubs"));

    auto project = ComposerTestProject::Create("/work/app", false);
    struct InstallCase {
        const char* installPath;
        bool index;
    };
    // The expected value is true for a path under the vendor folder or outside the project, and
    // false for the project folder itself and for its other folders.
    const InstallCase installCases[] = {
        {"/work/app/vendor/acme/lib", true},
        {"/work/app/packages/acme/lib", false},
        {"/work/app", false},
        {"/opt/shared/acme/lib", true},
    };
    for (const InstallCase& c : installCases)
        EXPECT_EQ(ComposerNodesCollection::IsInstallPathIgnored(*project, u"/work/app/vendor",
                                                                quorvale::text::Utf8ToUtf16(c.installPath)),
                  c.index)
            << c.installPath;
}

TEST(ComposerNodesCollectionTest, ForceRefreshSwitchesTheOnlineCacheOffClearsStubsAndAnnouncesEveryNode) {
    Tree tree;
    tree.Write("vendor/composer/installed.json", kInstalled);
    tree.Write("sub/composer.json", R"({"config": {"vendor-dir": "v"}})");
    tree.Write("sub/v/composer/installed.json", kInstalled);
    TempFolder cache;
    auto& stubs = quorvale::php::library::PackageStubCache::Instance();
    stubs.SetCacheFolder(U16(cache.Path()));
    // The stub cache and the online switch are shared by the whole process, so they are put back
    // even if an assertion leaves the test early. It is declared after the cache folder and so
    // runs before that folder is deleted.
    struct Restore {
        ~Restore() {
            quorvale::php::library::PackageStubCache::Instance().SetCacheFolder(u"");
            ComposerReferencesSetup::SetOnlineCacheEnabled(true);
        }
    } restore;
    // Only the file with the name of a stub is expected to go; the plain text file beside it has
    // to survive the clearing.
    fs::path stub = cache.Write("acme/lib.1.0.0.json.gz", "x");
    fs::path other = cache.Write("acme/notes.txt", "x");
    // Switched on explicitly, so that finding it off later can only come from the refresh.
    ComposerReferencesSetup::SetOnlineCacheEnabled(true);

    auto project = ComposerTestProject::Create(tree.root, false);
    auto composer = std::make_shared<ComposerNodesCollection>(project.get());
    ASSERT_TRUE(composer->TryHandle(U16(tree.root / "vendor/composer/installed.json"), false));
    ComposerJsonNode node;
    // The nested composer.json must be known first, since its "vendor-dir" is what makes sub/v a
    // vendor folder. Only then can the installed.json below it be handled.
    ASSERT_TRUE(composer->GetOrUpdateComposerJson(U16(tree.root / "sub"), false, node));
    ASSERT_TRUE(composer->TryHandle(U16(tree.root / "sub/v/composer/installed.json"), false));
    ASSERT_EQ(composer->Nodes()->size(), 2u);
    Recorder events(*composer);
    auto before = composer->LastChangeUtc();

    composer->ForceRefresh();
    EXPECT_FALSE(ComposerReferencesSetup::OnlineCacheEnabled());
    EXPECT_FALSE(fs::exists(stub));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_GT(composer->LastChangeUtc(), before);
    std::vector<ComposerNodeChangeEventArgs> changes = events.Changes();
    ASSERT_EQ(changes.size(), 2u);
    // Each node is announced as its own replacement, with the same node as old and new and in the
    // order of the list. Listeners thus reload everything although the set of nodes stays the
    // same.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].OldNode, (*composer->Nodes())[i]);
        EXPECT_EQ(changes[i].NewNode, (*composer->Nodes())[i]);
    }
}

TEST(ComposerNodesCollectionTest, AWorkspaceTriesEachFolderAndPassesEventsOnAsReceived) {
    Tree tree;
    fs::path other = tree.temp / "other";
    fs::create_directories(other);
    tree.Write("vendor/composer/installed.json", kInstalled);
    // The three folders differ in form: a plain path without composer files, an empty string, and
    // a URI. The file belongs to the last, so the first two must not end the search.
    auto project = WorkspaceTestProject::Create({U16(other), u"", u"file://" + U16(tree.root)});
    auto composer = project->ComposerNodes();
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->Nodes()->empty()) << "a workspace has no folder of its own";
    Recorder events(*composer);

    project->events->Deliver(u"file://" + U16(tree.root / "vendor/composer/installed.json"));
    // There is no wait here, so the event has to be handled within the delivery itself.
    ASSERT_EQ(events.Changes().size(), 1u);
    EXPECT_EQ(events.VendorFiles().size(), 1u) << "installed.json is a file of the vendor folder too";
    project->events->Deliver(u"file://" + U16(tree.root / "vendor/acme/lib/A.php"));
    ASSERT_EQ(events.VendorFiles().size(), 2u);
    // The event keeps the URI it was delivered with and does not turn it into a path, so a
    // listener can look the file up under the name it came with.
    EXPECT_EQ(Utf8(events.VendorFiles()[1].PathOrUri), "file://" + (tree.root / "vendor/acme/lib/A.php").string());
    // No installed.json belongs to this folder, so its vendor path is not followed and the count
    // stays at two.
    project->events->Deliver(U16(other / "vendor/acme/lib/A.php"));
    EXPECT_EQ(events.VendorFiles().size(), 2u);

    project->Dispose();
    EXPECT_TRUE(composer->IsDisposed());
    EXPECT_TRUE(composer->Nodes()->empty());
    // Disposing the project reaches through the view to the nodes; the recorded event still holds
    // this one, so it can be examined.
    EXPECT_TRUE(events.Changes()[0].NewNode->IsDisposed());
    project->events->Deliver(u"file://" + U16(tree.root / "vendor/acme/lib/A.php"));
    EXPECT_EQ(events.VendorFiles().size(), 2u) << "no longer followed";
    EXPECT_FALSE(project->ComposerNodes());
}

TEST(ComposerNodesCollectionTest, TheProjectMakesOneViewWhenComposerIsOn) {
    Tree tree;
    auto off = ComposerTestProject::Create(tree.root, false);
    EXPECT_FALSE(off->ComposerNodes());
    // The service lookup has to agree with the getter, here with nothing and below with the very
    // same object.
    EXPECT_FALSE(off->GetService<IComposerNodesCollection>());
    EXPECT_FALSE(off->HasComposerPackages());

    auto on = ComposerTestProject::Create(tree.root);
    auto composer = on->ComposerNodes();
    ASSERT_TRUE(composer);
    EXPECT_EQ(on->ComposerNodes(), composer);
    EXPECT_EQ(on->GetService<IComposerNodesCollection>(), composer);
    // The view exists but the tree has no installed.json. Having a view and having packages are
    // separate questions.
    EXPECT_FALSE(on->HasComposerPackages());
    on->Dispose();
    EXPECT_TRUE(composer->IsDisposed());
}

TEST(ComposerNodesCollectionTest, TheComposerBookAnswersOnlyProjectsWithPackages) {
    // Neither tree holds a PHP file that declares this class, so a hit in the tables cannot come
    // from the project's own files.
    const auto name = quorvale::php::syntax::QualifiedName::Parse(u"Composer\\Autoload\\ClassLoader", true);
    Tree withPackages;
    withPackages.Write("vendor/composer/installed.json", kInstalled);
    auto project = ComposerTestProject::Create(withPackages.root);
    // The view is asked for first, so that it is there before the packages and the tables are
    // looked at.
    ASSERT_TRUE(project->ComposerNodes());
    ASSERT_TRUE(project->HasComposerPackages());
    EXPECT_NE(project->Tables()->GetClass(name), nullptr);

    Tree without;
    auto bare = ComposerTestProject::Create(without.root);
    ASSERT_TRUE(bare->ComposerNodes());
    EXPECT_FALSE(bare->HasComposerPackages());
    // The same lookup finds nothing without packages, which shows that the class is offered per
    // project and not everywhere.
    EXPECT_EQ(bare->Tables()->GetClass(name), nullptr);
}

TEST(ComposerNodesCollectionTest, MissingRequiredValuesNameTheirParameter) {
    // Runs the construction and compares the parameter name in the exception. No exception is
    // reported as a failure, and one of another type leaves the helper and fails the test.
    auto expectNamed = [](const std::function<void()>& make, const std::string& name) {
        try {
            make();
            ADD_FAILURE() << name << ": no error";
        } catch (const quorvale::ArgumentNullException& e) {
            EXPECT_EQ(e.ParamName(), name);
        }
    };
    auto model = std::make_shared<const ComposerJsonModel>();
    auto path = quorvale::text::SharedString::Make(u"/p/vendor/composer/installed.json");
    expectNamed([] { ComposerNodesCollection(nullptr); }, "project");
    // Each call leaves out just one required value and gives valid ones before it, so the name in
    // the exception can only be that of the missing value.
    expectNamed([&] { ComposerNode(path, {}, model, {}); }, "vendorpath");
    expectNamed([&] { ComposerNode(path, quorvale::text::SharedString::Make(u"/p/vendor"), nullptr, {}); },
                "installed");
    // A complete node is needed here, since the last check must fail on the empty path and not on
    // the node.
    auto node = std::make_shared<ComposerNode>(path, quorvale::text::SharedString::Make(u"/p/vendor"), model,
                                               fs::file_time_type());
    expectNamed([] { VendorFileChangeEventArgs(nullptr, u"/p/vendor/a/b/c.php"); }, "node");
    expectNamed([&] { VendorFileChangeEventArgs(node, u""); }, "pathOrUri");
}

TEST(ComposerNodesCollectionTest, EveryMediawikiVendorFileBelongsToItsOwnInstalledJson) {
    const fs::path root = "/usr/share/mediawiki/vendor";
    if (!fs::exists(root / "composer/installed.json"))
        GTEST_SKIP() << "mediawiki is not installed";
    auto project = ComposerTestProject::Create(root, false);
    auto composer = std::make_shared<ComposerNodesCollection>(project.get());
    ASSERT_TRUE(composer->TryHandle(U16(root / "vendor/composer/installed.json"), false));
    ASSERT_EQ(composer->Nodes()->size(), 1u);
    EXPECT_EQ(composer->Nodes()->front()->Installed()->Packages->size(), 67u);

    std::size_t files = 0;
    std::error_code error;
    // With the error code a folder that cannot be read ends the walk and does not throw.
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        ++files;
        quorvale::text::SharedString installed, vendor;
        // Stops at the first file with a wrong answer, since one mistake would probably repeat for
        // thousands of files.
        ASSERT_TRUE(composer->IsVendorFile(U16(it->path()), installed, vendor)) << it->path();
        ASSERT_EQ(Utf8(installed.View()), (root / "composer/installed.json").string()) << it->path();
        ASSERT_EQ(Utf8(vendor.View()), root.string()) << it->path();
    }
    // Guards against a walk that found nothing or ended early, in which case the checks in the
    // loop would have proved little.
    EXPECT_GT(files, 1000u);
    EXPECT_TRUE(project->logger->Lines().empty());
}

} // namespace

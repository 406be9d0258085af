/*
 * Drives a project container through TestProject and checks the results from outside: stored
 * nodes, version number, raised events, and cached references and frameworks. The version is the
 * common thread; tests read it before and after a call to see whether the call counts as a change.
 * Fakes stand in for environments, reference providers and framework providers, so a test can
 * raise a change itself and watch caches being dropped and refilled. Framework resolvers and the
 * generated-sources root are static state of the container class, so tests that set them also
 * reset them. The later tests cover disposal, file deletion and background work.
 */
#include "ContainerSupport.h"
#include "TempFolder.h"

#include "project/container/ProjectFolderContentServiceProvider.h"
#include "project/editorconfig/Workspace.h"
#include "project/nodes/FolderContentService.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::project;
using namespace quorvale::php::nodes::project::testing;
using containers::ProjectContainer;
using quorvale::text::Utf8ToUtf16;
using F = ContainerUpdateFlags;

namespace {

/// Records every node event of a project.
struct EventLog {
    // Both handlers capture this, so the log must stay at one address and be alive whenever the
    // project raises an event. Events raised before construction are not seen, which tests use to
    // leave their setup out of the log.
    explicit EventLog(ProjectContainer& project) {
        project.NodeUpdated().Add([this](const NodeUpdatedEventArgs& e) {
            updated.push_back(e.FilePath.ToU16String());
            flags.push_back(e.Flags);
        });
        project.NodeRemoved().Add(
            [this](const NodeRemovedEventArgs& e) { removed.push_back(e.FilePath.ToU16String()); });
    }
    std::vector<std::u16string> updated;
    // Runs parallel to updated: both get one entry per event, so equal indexes belong to the same
    // update.
    std::vector<F> flags;
    std::vector<std::u16string> removed;
};

class Environment final : public environments::IPhpEnvironment {
public:
    // Returns the member itself, not a temporary, so its address stays the same for the object's
    // lifetime; EnvironmentChanges compares that address.
    const environments::PhpEnvironmentId& EnvironmentId() const override { return id_; }

private:
    environments::PhpEnvironmentId id_{};
};

/// A reference provider that answers a fixed list and can report a change.
class FakeReferences final : public IProjectReferences {
public:
    explicit FakeReferences(ReferenceList references) : references_(std::move(references)) {}
    ReferenceList References() const override {
        ++queries;
        return references_;
    }
    quorvale::utils::EventSource<const ReferencesChangedEventArgs&>& ReferencesChanged() const override {
        return changed_;
    }
    // Counts calls to References(), which is const, hence mutable. A test tells a cached answer
    // from a fresh query by this number.
    mutable int queries = 0;

private:
    ReferenceList references_;
    // Mutable because the const accessor hands out a non-const source, through which the tests
    // raise the change themselves.
    mutable quorvale::utils::EventSource<const ReferencesChangedEventArgs&> changed_;
};

// Each value of N makes a separate type, so the frameworks of a test differ in type and not just
// in address.
template <int N>
class NamedFramework final : public frameworks::BasePhpFramework {};

class FakeFrameworks final : public frameworks::IProjectFrameworks {
public:
    std::shared_ptr<const frameworks::FrameworkList> Frameworks() const override {
        std::lock_guard lock(lock_);
        return list_;
    }
    quorvale::utils::EventSource<const frameworks::FrameworksChangedEventArgs&>& FrameworksChanged() const override {
        return changed_;
    }
    // The new list is built before the lock is taken and published under it. Readers that already
    // hold the old shared list keep it unchanged.
    void Set(frameworks::FrameworkList list) {
        auto shared = std::make_shared<const frameworks::FrameworkList>(std::move(list));
        {
            std::lock_guard lock(lock_);
            list_ = shared;
        }
        // Raised after the lock is released: a handler that calls Frameworks() on this thread
        // would otherwise lock the same non-recursive mutex again.
        changed_.Raise(frameworks::FrameworksChangedEventArgs(shared));
    }

private:
    mutable std::mutex lock_;
    // Starts as an empty list and not as null, so a reader can dereference the result before the
    // first Set.
    std::shared_ptr<const frameworks::FrameworkList> list_ = std::make_shared<frameworks::FrameworkList>();
    mutable quorvale::utils::EventSource<const frameworks::FrameworksChangedEventArgs&> changed_;
};

/// Registers framework resolvers for one test.
struct ResolverScope {
    // Resolvers are static to ProjectContainer and outlive a test. Clearing on entry drops
    // whatever was registered before; clearing on exit drops the lambdas that capture locals of
    // the test by reference.
    ResolverScope() { ProjectContainer::ClearFrameworkResolvers(); }
    ~ResolverScope() { ProjectContainer::ClearFrameworkResolvers(); }
};

} // namespace

TEST(ProjectContainer, VersionAndFlagsOfUpdates) {
    struct Step {
        const char* what;
        F given;
        F reported;
        int versionDelta;
    };
    // In order, all on one path: the first adds, the others replace.
    const Step steps[] = {
        {"add with NoChange still counts", F::NoChange, F::Added | F::NoChange, 1},
        {"replace with ContainsErrors keeps the version", F::ContainsErrors, F::Updated | F::ContainsErrors, 0},
        {"replace with NoChange keeps the version", F::NoChange, F::Updated | F::NoChange, 0},
        {"replace without caller flags counts", F::None, F::Updated, 1},
    };
    auto project = TestProject::Create();
    EventLog log(*project);
    for (const Step& step : steps) {
        // Read again for each step, so versionDelta is the effect of that step alone. The four
        // deltas 1, 0, 0, 1 add up to 2.
        int32_t before = project->Version();
        project->UpdateNode(File(u"/p/a.php"), u"<?php", step.given);
        EXPECT_EQ(project->Version() - before, step.versionDelta) << step.what;
        EXPECT_EQ(log.flags.back(), step.reported) << step.what;
    }
    EXPECT_EQ(project->NodeCount(), 1u);
    // Every update triggers a completion check, including the two steps that leave the version as
    // it was.
    EXPECT_EQ(project->completionChecks.load(), 4);
}

// Paths that differ only in letter case are two files here: the file system
// tells them apart, so the store must keep both declarations. Both
// separators still address one file.
TEST(ProjectContainer, PathsFollowTheFileSystem) {
    auto project = TestProject::Create();
    auto upper = File(u"/p/A.php");
    auto lower = File(u"/p/a.php");
    project->UpdateNode(upper, u"", F::None);
    project->UpdateNode(lower, u"", F::None);
    EXPECT_EQ(project->NodeCount(), 2u);
    EXPECT_EQ(project->GetNode(u"/p/A.php"), upper);
    EXPECT_EQ(project->GetNode(u"/p/a.php"), lower);
    // Stored with slashes and found with backslashes: the lookup treats both separators alike
    // while still respecting letter case.
    EXPECT_EQ(project->GetNode(u"\\p\\A.php"), upper);
    EXPECT_TRUE(project->RemoveNode(u"/p/a.php"));
    EXPECT_EQ(project->GetNode(u"/p/A.php"), upper);
    // The first removal took the node, so the second reports false. An empty path is likewise a
    // plain miss and not an error.
    EXPECT_FALSE(project->RemoveNode(u"/p/a.php"));
    EXPECT_FALSE(project->RemoveNode(u""));
    EXPECT_EQ(project->GetNode(u""), nullptr);
}

TEST(ProjectContainer, RemoveNodesWithinDirectory) {
    auto project = TestProject::Create();
    // The last path, src, equals the directory name itself, so the test also covers a node sitting
    // exactly at the directory's path.
    for (const char16_t* path : {u"src/a.php", u"src\\b\\c.php", u"SRC\\b\\c.php", u"src2/a.php", u"src"})
        project->UpdateNode(File(path), u"", F::None);
    // Attached after the nodes are stored, so the log starts empty for the removal.
    EventLog log(*project);
    int32_t before = project->Version();
    project->RemoveNodesWithinDirectory(u"src/");
    // Sorted first because the order of the removal events is not part of what is checked. The
    // logged paths keep the separators they were stored with.
    std::sort(log.removed.begin(), log.removed.end());
    // SRC\b\c.php is another folder on this file system; src2 is not src.
    EXPECT_EQ(log.removed, (std::vector<std::u16string>{u"src", u"src/a.php", u"src\\b\\c.php"}));
    // Three nodes go but the version rises by one: it counts the call, not the nodes.
    EXPECT_EQ(project->Version(), before + 1);
    EXPECT_NE(project->GetNode(u"src2/a.php"), nullptr);
    EXPECT_NE(project->GetNode(u"SRC/b/c.php"), nullptr);

    project->RemoveNodesWithinDirectory(u"nothing\\here\\");
    // A directory without any match still raises the version by one, though no removal event
    // follows.
    EXPECT_EQ(project->Version(), before + 2);
    EXPECT_EQ(log.removed.size(), 3u);
}

TEST(ProjectContainer, UpdateNodeArguments) {
    auto project = TestProject::Create();
    EventLog log(*project);
    try {
        project->UpdateNode(nullptr, u"", F::None);
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "no error";
    } catch (const quorvale::ArgumentNullException& error) {
        EXPECT_EQ(error.ParamName(), "IFileInfo");
    }
    try {
        // A missing source text is an error, unlike an empty one, which other tests pass freely.
        project->UpdateNode(File(u"/a.php"), std::nullopt, F::None);
        FAIL() << "no error";
    } catch (const quorvale::ArgumentNullException& error) {
        // The parameter names checked here are those of the argument types, IFileInfo and String.
        EXPECT_EQ(error.ParamName(), "String");
    }
    // Arguments are checked before anything changes: after both failures there is no node, no
    // event and no new version.
    EXPECT_EQ(project->NodeCount(), 0u);
    EXPECT_TRUE(log.updated.empty());
    EXPECT_EQ(project->Version(), 0);
}

TEST(ProjectContainer, EnvironmentChanges) {
    auto project = TestProject::Create();
    int raised = 0;
    project->EnvironmentChanged().Add([&](const environments::EnvironmentChangedEventArgs&) { ++raised; });
    auto environment = std::make_shared<Environment>();
    project->SetEnvironment(environment);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(project->Version(), 1);
    // Compares pointers: the container must hand out the environment's own id object, not a copy.
    EXPECT_EQ(project->PhpEnvironmentId(), &environment->EnvironmentId());
    // Setting the environment it already has is no change, so neither the event count nor the
    // version moves.
    project->SetEnvironment(environment);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(project->Version(), 1);
    // Null takes the environment away, which counts as a change like any other; afterwards the id
    // is null too.
    project->SetEnvironment(nullptr);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(project->Version(), 2);
    EXPECT_EQ(project->PhpEnvironmentId(), nullptr);
}

TEST(ProjectContainer, ReferencesAreComputedOnceUntilAProviderChanges) {
    auto library = TestProject::Create();
    // The null reference here and the null provider below must both be skipped: the project ends
    // up with one reference.
    auto provider = std::make_shared<FakeReferences>(ReferenceList{library, nullptr});
    auto project = TestProject::Create();
    project->providers = {provider, nullptr};
    int changes = 0;
    project->ReferencesChanged().Add([&](ProjectContainer&) { ++changes; });

    ASSERT_EQ(project->References().size(), 1u);
    // The cast gives the library pointer the type held in the list, so both sides point at the
    // same base subobject.
    EXPECT_EQ(project->References().front().get(), static_cast<const IReference*>(library.get()));
    EXPECT_EQ(provider->queries, 1);

    // A referenced project's completion reaches the referencing one.
    int checks = project->completionChecks.load();
    library->UpdateCompleted().Raise(*library);
    EXPECT_EQ(project->completionChecks.load(), checks + 1);

    // A provider change drops the cached references and the subscription to the library. It does
    // not query again by itself; that waits for the next References() call.
    provider->ReferencesChanged().Raise(ReferencesChangedEventArgs{});
    EXPECT_EQ(changes, 1);
    // Must run before References() is asked for again. At this point the project no longer listens
    // to the library, so the count stays at checks + 1.
    library->UpdateCompleted().Raise(*library);
    EXPECT_EQ(project->completionChecks.load(), checks + 1);
    EXPECT_EQ(project->References().size(), 1u);
    // One query for the first list and one after the change; the repeated reads in between came
    // from the cache.
    EXPECT_EQ(provider->queries, 2);
}

TEST(ProjectContainer, FrameworksKeepTheirPlaces) {
    ResolverScope scope;
    auto provider = std::make_shared<FakeFrameworks>();
    ProjectContainer::RegisterFrameworkResolver([&](const ProjectContainer&) { return provider; });
    // A resolver may answer null. It adds no provider, which is why the last check expects one
    // provider from two resolvers.
    ProjectContainer::RegisterFrameworkResolver([](const ProjectContainer&) { return nullptr; });
    auto a = std::make_shared<NamedFramework<1>>();
    auto b = std::make_shared<NamedFramework<2>>();
    auto c = std::make_shared<NamedFramework<3>>();
    provider->Set({a, b});
    auto project = TestProject::Create();
    EXPECT_EQ(project->GetFrameworks(), (frameworks::FrameworkList{a, b}));
    // Removed in place, kept ones keep their position, new ones appended.
    provider->Set({c, b});
    // From {a, b} to {c, b}: a is removed, leaving b in front, then c is appended. The result is
    // {b, c}, not the provider's own order.
    EXPECT_EQ(project->GetFrameworks(), (frameworks::FrameworkList{b, c}));
    EXPECT_EQ(*project->Frameworks()->Frameworks(), (frameworks::FrameworkList{b, c}));
    EXPECT_EQ(project->FrameworkProviders().size(), 1u);
}

TEST(ProjectContainer, DisposeRaisesClosedFirstAndReleasesEverything) {
    ResolverScope scope;
    auto frameworksProvider = std::make_shared<FakeFrameworks>();
    frameworksProvider->Set({std::make_shared<NamedFramework<1>>()});
    ProjectContainer::RegisterFrameworkResolver([&](const ProjectContainer&) { return frameworksProvider; });
    auto library = TestProject::Create();
    auto project = TestProject::Create();
    project->providers = {std::make_shared<FakeReferences>(ReferenceList{library})};
    project->UpdateNode(File(u"/p/a.php"), u"", F::None);
    // Asking for references and frameworks here fills them in before disposal, so the later checks
    // for emptiness mean something.
    ASSERT_EQ(project->References().size(), 1u);
    ASSERT_EQ(project->GetFrameworks().size(), 1u);

    std::vector<std::string> seen;
    // Closed handlers must still find the container whole, so the event has to come before any
    // state is released. The handler notes what it can reach at that moment.
    project->Closed().Add([&](ProjectContainer& closing) {
        seen.push_back(closing.GetNode(u"/p/a.php") ? "node" : "no node");
        seen.push_back(closing.References().size() == 1 ? "references" : "no references");
        seen.push_back(closing.GetFrameworks().size() == 1 ? "frameworks" : "no frameworks");
    });
    // Created after the node was stored; it shows that Dispose empties the store without raising
    // removal events.
    EventLog log(*project);
    int32_t before = project->Version();
    project->Dispose();
    EXPECT_EQ(seen, (std::vector<std::string>{"node", "references", "frameworks"}));
    EXPECT_TRUE(project->References().empty());
    EXPECT_TRUE(project->GetFrameworks().empty());
    EXPECT_TRUE(project->Frameworks()->Frameworks()->empty());
    EXPECT_EQ(project->NodeCount(), 0u);
    EXPECT_TRUE(log.removed.empty());
    // Disposal counts as a single change, however much it releases.
    EXPECT_EQ(project->Version(), before + 1);
    EXPECT_EQ(project->ContentService(), nullptr);

    try {
        // Reads on a disposed container give empty results, as checked above, but an update
        // throws.
        project->UpdateNode(File(u"/p/b.php"), u"", F::None);
        FAIL() << "no error";
    } catch (const quorvale::ObjectDisposedException& error) {
        EXPECT_EQ(error.ObjectName(), "ProjectContainer");
        EXPECT_NE(std::string(error.what()).find("ProjectContainer"), std::string::npos);
    }
    // A second Dispose does nothing.
    project->Dispose();
    // Still the three entries of the first Dispose, so Closed was not raised a second time.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(ProjectContainer, Summaries) {
    auto project = TestProject::Create();
    // Kind 3 lies inside the range 0 to 8 and yet has no summary; 9 and -1 lie outside it. All
    // three give a null text rather than an error.
    EXPECT_TRUE(project->GetPseudoConstantSummary(3).IsNull());
    EXPECT_TRUE(project->GetPseudoConstantSummary(9).IsNull());
    EXPECT_TRUE(project->GetPseudoConstantSummary(-1).IsNull());
    for (int kind : {0, 1, 2, 4, 5, 6, 7, 8})
        EXPECT_FALSE(project->GetPseudoConstantSummary(kind).IsEmpty()) << kind;
    EXPECT_FALSE(project->GetThisVarSummary().IsEmpty());
    EXPECT_FALSE(project->GetGlobalVarSummary(quorvale::php::syntax::VariableName(u"_GET")).IsEmpty());
    // Variable names are matched by exact case, so _get does not find the summary of _GET.
    EXPECT_TRUE(project->GetGlobalVarSummary(quorvale::php::syntax::VariableName(u"_get")).IsNull());
    EXPECT_FALSE(project->AutoGlobalVars().empty());
    EXPECT_FALSE(project->Keywords().empty());
    // Pins the complete flag value, so turning any single feature on or off by default makes this
    // fail.
    EXPECT_EQ(project->LanguageFeatures(), static_cast<quorvale::php::syntax::LanguageFeatures>(0x1fff1));
    EXPECT_EQ(project->WarningFlags(), 43);
    EXPECT_FALSE(project->IsLoadPending());
}

TEST(ProjectContainer, OneContentServicePerContainer) {
    quorvale::testing::TempFolder folder;
    auto project = TestProject::Create(Utf8ToUtf16(folder.Path().string()));
    auto service = project->ContentService();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(project->ContentService(), service);
    EXPECT_EQ(project->GetService<IProjectFolderContentService>(), service);
    EXPECT_EQ(ProjectFolderContentServiceProvider::GetService(project.get()), service);
    // Same folder but another container: the service belongs to the container and is not shared by
    // path. The temporary project lives until the end of this statement, so the comparison is made
    // while it exists.
    EXPECT_NE(TestProject::Create(Utf8ToUtf16(folder.Path().string()))->ContentService(), service);

    // A project without folder has none.
    EXPECT_EQ(ProjectFolderContentServiceProvider::GetService(TestProject::Create(u"").get()), nullptr);
    // A null container is answered with null, so callers need no check of their own.
    EXPECT_EQ(ProjectFolderContentServiceProvider::GetService(nullptr), nullptr);
}

TEST(ProjectContainer, ConventionsOfAnExistingFolderOnly) {
    quorvale::testing::TempFolder folder;
    auto project = TestProject::Create(Utf8ToUtf16(folder.Path().string()));
    auto conventions = project->ConventionProvider();
    ASSERT_NE(conventions, nullptr);
    EXPECT_EQ(project->ConventionProvider(), conventions);
    EXPECT_EQ(project->GetService<quorvale::editorconfig::IConventionProvider>(), conventions);
    // A folder that does not exist gives no provider at all, instead of one that finds nothing.
    EXPECT_EQ(TestProject::Create(u"/nonexistent/folder")->ConventionProvider(), nullptr);
    project->Dispose();
    // The provider was created and cached before disposal, so this shows that Dispose lets go of
    // it and that it is not made anew.
    EXPECT_EQ(project->ConventionProvider(), nullptr);
}

// Disposal deletes the generated files it recorded, but only regular files
// below the generated-sources root, and never through a link.
TEST(ProjectContainer, DisposeDeletesOnlyGeneratedFilesBelowTheRoot) {
    quorvale::testing::TempFolder folder;
    auto root = folder.Path() / "generated";
    auto deleted = folder.Write("generated/lib/A.php", "<?php");
    auto kept = folder.Write("generated/lib/Kept.php", "<?php");
    auto outside = folder.Write("outside/B.php", "<?php");
    auto linkedDir = folder.Write("other/C.php", "<?php");
    std::filesystem::create_symlink(outside, root / "link.php");
    std::filesystem::create_directory_symlink(folder.Path() / "other", root / "dirlink");
    // The folder has to exist so that the path recorded further down, which goes through sub, can
    // be resolved by the file system.
    std::filesystem::create_directories(root / "sub");

    // The root is shared by all containers. It is set before anything is recorded and cleared
    // right after Dispose, so that later tests do not inherit it.
    ProjectContainer::SetGeneratedSourcesRoot(root);
    auto project = TestProject::Create();
    auto record = [&](const std::filesystem::path& path, bool keep = false) {
        project->RecordGeneratedFile(Utf8ToUtf16(path.string()), keep);
    };
    record(deleted);
    // Recorded like the others and below the root, but with keep set, so it survives disposal.
    record(kept, true);
    record(outside);
    // The link itself lies below the root, but its target does not. Neither of them may be
    // deleted.
    record(root / "link.php");
    // By its text this path is below the root, yet dirlink leads to other/C.php, so a mere prefix
    // comparison would delete a foreign file.
    record(root / "dirlink" / "C.php");
    // Starts with the root but climbs out of it: sub/.. is the root, the next .. is the temporary
    // folder, and outside/B.php follows from there.
    record(root / "sub" / ".." / ".." / "outside" / "B.php");
    // Directories are recorded too, an empty one and the root itself, to show that only regular
    // files are removed.
    record(root / "sub");
    record(root);
    project->Dispose();
    ProjectContainer::SetGeneratedSourcesRoot({});

    EXPECT_FALSE(std::filesystem::exists(deleted));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(std::filesystem::exists(outside));
    // is_symlink looks at the link and does not follow it, so this proves that the link was left
    // in place.
    EXPECT_TRUE(std::filesystem::is_symlink(root / "link.php"));
    EXPECT_TRUE(std::filesystem::exists(linkedDir));
    EXPECT_TRUE(std::filesystem::is_directory(root / "sub"));
}

TEST(ProjectContainer, WithoutRootNothingIsDeleted) {
    quorvale::testing::TempFolder folder;
    auto file = folder.Write("A.php", "<?php");
    ProjectContainer::SetGeneratedSourcesRoot({});
    auto project = TestProject::Create();
    // Recorded without a keep argument, so the absence of a root is what spares the file.
    project->RecordGeneratedFile(Utf8ToUtf16(file.string()));
    project->Dispose();
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(ProjectContainer, RunAsyncLogsNothingAndNeverThrows) {
    auto project = TestProject::Create();
    // Atomic because the work may run on another thread than the one that reads the flag.
    std::atomic<bool> ran{false};
    project->RunAsync([&](std::stop_token) { ran = true; }, {}).wait();
    EXPECT_TRUE(ran.load());
    // get() would rethrow an exception stored in the future. That it does not shows that RunAsync
    // catches the error of the work itself.
    EXPECT_NO_THROW(project->RunAsync([](std::stop_token) { throw std::runtime_error("boom"); }, {}).get());
    std::stop_source stopped;
    stopped.request_stop();
    bool skipped = true;
    // The token is stopped before the call, so the work is not run and skipped stays true. The
    // future still becomes ready, or wait() would hang.
    project->RunAsync([&](std::stop_token) { skipped = false; }, stopped.get_token()).wait();
    EXPECT_TRUE(skipped);
    EXPECT_FALSE(project->ComposerNodesIndexingTask().get());
}

TEST(ProjectContainer, ParsedFilesAreKeyedByTheirUnitPath) {
    auto project = TestProject::Create();
    auto node = ParseFile(u"<?php function f() {}", u"/p/src/f.php");
    project->UpdateNode(node, u"<?php function f() {}", F::None);
    // The test names the path only when parsing; the container takes the key from the node.
    EXPECT_EQ(project->GetNode(u"/p/src/f.php"), node);
    EXPECT_EQ(project->Files().size(), 1u);
    // GetFile accepts mixed separators within a single path, as GetNode does.
    EXPECT_EQ(project->GetFile(u"/p\\src\\f.php"), node);
}

/*
 * Runs FolderEnumerator over real temporary folder trees and compares the files it reports, their
 * order, the errors it logs and the folders it marks as visited. Many tests build a TempTree and
 * call Walk, which lists through SortedFileSystem unless given another file system, rents a
 * visited set and returns the outcome as a Walked with paths cut to the tree's base. Tests of
 * cancellation, disposal and EnumerateFiles call the enumerator directly, because they need their
 * own token, callback or list of starts. The last two need no tree: they check the name patterns
 * and the pooling of visited sets.
 */
#include "server/workspace/FolderEnumerator.h"

#include "server/PhysicalFileSystem.h"
#include "text/ObjectPool.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

using namespace quorvale::php::languageserver;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test: `base` holds the walk's start `root` and whatever
// the test puts beside it.
struct TempTree {
    fs::path base;
    fs::path root;
    TempTree() {
        static std::atomic<int> counter{0};
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for trees within one process.
        base = fs::temp_directory_path() / ("qv-walk-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // A run that died before its destructor may have left a folder under a process id that is
        // now reused; its files would turn up in the expected lists.
        fs::remove_all(base);
        fs::create_directories(base / "root");
        // Has to follow create_directories, since canonical fails on a path that does not exist.
        // If the temporary folder is itself reached through a link, the walk reports resolved link
        // targets, and Relative could not cut an unresolved `base` from them.
        base = fs::canonical(base);
        root = base / "root";
    }
    ~TempTree() {
        // The overloads taking an error code keep the destructor from throwing; in a tree without
        // root/locked the permissions call simply fails and that is ignored.
        std::error_code error;
        // The owner's rights come back before the removal, because remove_all cannot empty a
        // folder it may not read.
        fs::permissions(root / "locked", fs::perms::owner_all, error);
        fs::remove_all(base, error);
    }
    // Writes a file (non-empty) below `base`, making its folders.
    void File(const std::string& relative) {
        fs::create_directories((base / relative).parent_path());
        std::ofstream(base / relative, std::ios::binary) << "<?php\n";
    }
    void Folder(const std::string& relative) { fs::create_directories(base / relative); }
    // The target is stored as written and need not exist. A relative one is resolved from the
    // folder holding the link, so "../shared" in root/l1 means `base`/shared.
    void Link(const std::string& relative, const fs::path& target) { fs::create_symlink(target, base / relative); }
    std::u16string Path(const std::string& relative) const { return Utf8ToUtf16((base / relative).string()); }
};

// The physical file system with each listing in name order (files first,
// then folders), so a walk's order is the same on every disk; optionally one
// folder fails to list.
class SortedFileSystem final : public IFileSystem {
public:
    // Compared as exact text with the path the walk passes in, so it must be spelled the way the
    // walk spells it.
    std::u16string failingFolder;

    int32_t ReadDirectory(std::vector<FileSystemEntry>& entries, std::u16string_view path) override {
        return Sorted(entries, path, false);
    }
    int32_t ReadDirectoryChecked(std::vector<FileSystemEntry>& entries, std::u16string_view path) override {
        return Sorted(entries, path, true);
    }
    int64_t ReadFile(std::u16string_view path, std::vector<char>& buffer) override {
        return physical_.ReadFile(path, buffer);
    }

private:
    // Sorts the new listing in a vector of its own and then appends it, so entries already in the
    // caller's vector keep their place. The count returned covers the new entries alone.
    int32_t Sorted(std::vector<FileSystemEntry>& entries, std::u16string_view path, bool checked) {
        // Just the checked listing can fail this way; ReadDirectory ignores `failingFolder`.
        if (checked && path == failingFolder)
            throw std::runtime_error("the disk is gone");
        std::vector<FileSystemEntry> listed;
        checked ? physical_.ReadDirectoryChecked(listed, path) : physical_.ReadDirectory(listed, path);
        // The path compared is the reported one, and a linked folder is reported under its target.
        // That is why outside/x, linked from root/lx, sorts before root/core in the tests below.
        std::stable_sort(listed.begin(), listed.end(), [](const FileSystemEntry& a, const FileSystemEntry& b) {
            return a.IsFile != b.IsFile ? a.IsFile : a.Path < b.Path;
        });
        entries.insert(entries.end(), listed.begin(), listed.end());
        return static_cast<int32_t>(listed.size());
    }
    PhysicalFileSystem physical_;
};

// The outcome of one walk as plain values, which stay usable after the enumerator is gone and the
// visited set has been given back.
struct Walked {
    std::vector<std::string> files; // relative to the tree's base where they lie in it
    std::vector<std::string> errors;
    std::size_t folders = 0; // identities in the visited set afterwards
};

// With a base of /tmp/t, "/tmp/t/root/a.php" becomes "root/a.php". The slash in the prefix keeps a
// neighbour such as /tmp/t2 from being cut; a path outside the base comes back whole.
std::string Relative(const TempTree& tree, std::u16string_view path) {
    std::string text = Utf16ToUtf8(path);
    std::string prefix = tree.base.string() + "/";
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

// Takes `hooks` by value because it puts its own LogError in; one set by the caller is replaced. A
// null `fileSystem` selects the local sorted one.
Walked Walk(const TempTree& tree, std::u16string_view start, FolderEnumerator::Hooks hooks = {},
            IFileSystem* fileSystem = nullptr) {
    SortedFileSystem sorted;
    Walked walked;
    hooks.LogError = [&](std::u16string_view line) { walked.errors.push_back(Utf16ToUtf8(line)); };
    FolderEnumerator enumerator(fileSystem ? *fileSystem : sorted, hooks);
    FolderEnumerator::VisitedLease visited = FolderEnumerator::RentVisitedSet();
    // The `true` arrives at ComposerTryHandle as its flag, which the composer test relies on.
    enumerator.EnumerateFilesInFolder(
        start, [&](std::u16string_view file) { walked.files.push_back(Relative(tree, file)); }, true, *visited);
    // Read while the lease is still held, since a set that has gone back to the pool comes out
    // empty.
    walked.folders = visited->Count();
    return walked;
}

using Files = std::vector<std::string>;

TEST(FolderEnumeratorTest, WalksDepthFirstWithEachFolderFilesBeforeItsSubFolders) {
    TempTree tree;
    tree.File("root/z.php");
    tree.File("root/a/a1.php");
    tree.File("root/a/aa/aa1.php");
    tree.File("root/b/b1.php");
    tree.Folder("root/empty");
    Walked walked = Walk(tree, u"file://" + tree.Path("root"));
    // A walk by levels would list b/b1.php before a/aa/aa1.php.
    EXPECT_EQ(walked.files, (Files{"root/z.php", "root/a/a1.php", "root/a/aa/aa1.php", "root/b/b1.php"}));
    // The five are root, a, a/aa, b and empty: a folder counts as visited even if it yields no
    // file.
    EXPECT_EQ(walked.folders, 5u);
    EXPECT_TRUE(walked.errors.empty());
}

TEST(FolderEnumeratorTest, LinksToTheStartOrAboveItAreNotFollowed) {
    TempTree tree;
    tree.File("root/a.php");
    tree.File("root/sub/b.php");
    tree.File("beside.php");
    tree.Link("root/self", ".");
    // Resolved from root/sub, so it points at the start itself.
    tree.Link("root/sub/up", "..");
    tree.Link("root/sub/base", tree.base);
    tree.Link("root/sub/again", tree.root / "sub"); // the folder the link lies in
    Walked walked = Walk(tree, tree.Path("root"));
    EXPECT_EQ(walked.files, (Files{"root/a.php", "root/sub/b.php"}));
    // Just root and root/sub were recorded, so none of the four links added a folder. Had the link
    // to the base been followed, beside.php would be in the list as well.
    EXPECT_EQ(walked.folders, 2u);
}

TEST(FolderEnumeratorTest, AFolderReachedTwiceIsWalkedOnceUnderThePathFirstReached) {
    TempTree tree;
    tree.File("root/core/c.php");
    tree.Link("root/ext", tree.root / "core");
    tree.File("shared/s.php");
    tree.Link("root/l1", "../shared");
    tree.Link("root/l2", tree.base / "shared");
    // A plain folder inside a linked one, and a second link straight to it.
    tree.File("outside/x/sub/y.php");
    tree.Link("root/lx", tree.base / "outside/x");
    tree.Link("root/ly", tree.base / "outside/x/sub");
    // The root's listing holds outside/x, outside/x/sub, root/core twice and shared twice. The
    // walk enters outside/x first and goes down into sub, so the direct link to sub, like the
    // second core and the second shared, finds its folder already visited.
    Walked walked = Walk(tree, tree.Path("root"));
    // A folder link is listed under its target, so both links give one text.
    EXPECT_EQ(walked.files, (Files{"outside/x/sub/y.php", "root/core/c.php", "shared/s.php"}));

    // Through a link to the start, the start's own folders keep the link's
    // text while a link inside resolves to the real one: the first in walk
    // order wins (the listings here are in path order).
    tree.Link("a-via", tree.root);
    // "a-via/core" sorts before "root/core", the target of the ext link, so the files of core are
    // reported under the link's text.
    EXPECT_EQ(Walk(tree, tree.Path("a-via")).files, (Files{"a-via/core/c.php", "outside/x/sub/y.php", "shared/s.php"}));
    tree.Link("z-via", tree.root);
    // Here "root/core" sorts before "z-via/core", so the same folder is reported under its real
    // path instead.
    EXPECT_EQ(Walk(tree, tree.Path("z-via")).files, (Files{"outside/x/sub/y.php", "root/core/c.php", "shared/s.php"}));
}

TEST(FolderEnumeratorTest, LinksAwayFromTheStartAreFollowedAndBrokenOnesSkipped) {
    TempTree tree;
    tree.File("elsewhere/e.php");
    tree.File("elsewhere/deep/d.php");
    tree.File("lone.php");
    tree.Link("root/out", tree.base / "elsewhere");
    tree.Link("root/f.php", tree.base / "lone.php");
    tree.Link("root/broken.php", tree.base / "missing.php");
    tree.Link("root/broken", tree.base / "missing");
    // This link names itself, so resolving it never arrives at a file or folder.
    tree.Link("root/loop", tree.root / "loop");
    Walked walked = Walk(tree, tree.Path("root"));
    // A file link is a file of the folder it lies in.
    EXPECT_EQ(walked.files, (Files{"root/f.php", "elsewhere/e.php", "elsewhere/deep/d.php"}));
    // Broken links and the loop are passed over silently; they do not count as failures to log.
    EXPECT_TRUE(walked.errors.empty());
}

TEST(FolderEnumeratorTest, ComposerTakesAFolderBeforeTheIgnoreRulesAndTheCacheIsAlwaysLeftOut) {
    TempTree tree;
    tree.File("root/src/a.php");
    tree.File("root/vendor/pkg.php");
    tree.File("root/vendor/extra.php");
    tree.File("root/vendor/cache/c.php");
    tree.File("root/ignored/i.php");
    tree.File("root/cache/c.php");
    // The three hooks write into one list, so the order between them can be checked as well as the
    // calls themselves.
    std::vector<std::string> calls;
    auto ends = [](std::u16string_view path, std::u16string_view tail) { return path.ends_with(tail); };
    FolderEnumerator::Hooks hooks;
    // Returning true takes the path. A taken file is not reported, while a taken folder is still
    // walked and has its files offered to this hook one by one.
    hooks.ComposerTryHandle = [&](std::u16string_view path, bool flag) {
        calls.push_back("take " + Relative(tree, path) + (flag ? "" : " (no flag)"));
        return ends(path, u"/vendor") || ends(path, u"/vendor/pkg.php");
    };
    // The packages' folder would be ignored if it were asked.
    hooks.IsIgnoredFileName = [&](std::u16string_view path) {
        calls.push_back("ignored " + Relative(tree, path));
        return ends(path, u"/ignored") || ends(path, u"/vendor");
    };
    hooks.IsComposerCachePath = [&](std::u16string_view path) {
        calls.push_back("cache " + Relative(tree, path));
        return ends(path, u"/cache");
    };
    Walked walked = Walk(tree, tree.Path("root"), hooks);
    // pkg.php is missing because the hook took it, and vendor/cache because the cache rule also
    // holds inside a taken folder.
    EXPECT_EQ(walked.files, (Files{"root/src/a.php", "root/vendor/extra.php"}));
    // For each folder the order is take, then ignore unless it was taken, then cache unless it was
    // ignored. root/ignored therefore has no cache call, and root/src/a.php has no take call
    // because its folder was not taken.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "take root", "ignored root", "cache root",                   //
                         "take root/cache", "ignored root/cache", "cache root/cache", //
                         "take root/ignored", "ignored root/ignored",                 //
                         "take root/src", "ignored root/src", "cache root/src",       //
                         "take root/vendor", "cache root/vendor",                     // taken: not asked to ignore
                         "take root/vendor/extra.php", "take root/vendor/pkg.php",    // files of a taken folder
                         "take root/vendor/cache", "ignored root/vendor/cache", "cache root/vendor/cache"}));

    // Without composer packages the ignore rules see every folder.
    hooks.ComposerTryHandle = nullptr;
    calls.clear();
    // With nothing to take it, vendor falls to the ignore rule, and extra.php drops out of the
    // result along with it.
    EXPECT_EQ(Walk(tree, tree.Path("root"), hooks).files, (Files{"root/src/a.php"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ignored root/vendor"), 1);
}

TEST(FolderEnumeratorTest, StopsAsSoonAsCancelledOrDisposed) {
    TempTree tree;
    for (int i = 0; i < 5; ++i)
        tree.File("root/f" + std::to_string(i) + ".php");
    tree.File("root/sub/s.php");
    SortedFileSystem files;
    {
        std::stop_source stop;
        std::vector<std::u16string> seen;
        FolderEnumerator enumerator(files, {});
        FolderEnumerator::VisitedLease visited = FolderEnumerator::RentVisitedSet();
        enumerator.EnumerateFilesInFolder(
            tree.Path("root"),
            [&](std::u16string_view file) {
                seen.emplace_back(file);
                // Requested from inside the callback for the first file, so ending with one file
                // instead of five shows that the token is looked at between the files of a folder.
                stop.request_stop();
            },
            false, *visited, stop.get_token());
        EXPECT_EQ(seen.size(), 1u);
        seen.clear();
        // The earlier set already holds the root, so an empty result with it could also mean that
        // the root was skipped as visited.
        FolderEnumerator::VisitedLease fresh = FolderEnumerator::RentVisitedSet();
        enumerator.EnumerateFilesInFolder(
            tree.Path("root"), [&](std::u16string_view file) { seen.emplace_back(file); }, false, *fresh,
            stop.get_token());
        EXPECT_TRUE(seen.empty());
        // A token stopped beforehand ends the walk before even the start is recorded.
        EXPECT_EQ(fresh->Count(), 0u);
    }
    {
        // Disposal is noticed at the next folder.
        bool disposed = false;
        FolderEnumerator::Hooks hooks;
        // Captures the variable by reference, so a change made in the middle of a walk is seen the
        // next time the hook is asked.
        hooks.IsDisposed = [&] { return disposed; };
        Walked walked = Walk(tree, tree.Path("root"), hooks);
        // The control run: while the hook answers false, the five root files and sub/s.php all
        // arrive.
        EXPECT_EQ(walked.files.size(), 6u);
        FolderEnumerator enumerator(files, hooks);
        FolderEnumerator::VisitedLease visited = FolderEnumerator::RentVisitedSet();
        std::vector<std::u16string> seen;
        enumerator.EnumerateFilesInFolder(
            tree.Path("root"),
            [&](std::u16string_view file) {
                seen.emplace_back(file);
                disposed = true;
            },
            false, *visited);
        EXPECT_EQ(seen.size(), 5u); // the root's files, not the sub-folder's
    }
}

TEST(FolderEnumeratorTest, AFolderThatCannotBeListedIsLoggedAndSkipped) {
    TempTree tree;
    tree.File("root/a/x.php");
    tree.File("root/b/y.php");
    SortedFileSystem files;
    files.failingFolder = tree.Path("root/a");
    // The exception for root/a is caught per folder, so the walk goes on to root/b. The logged
    // line is the exception's text followed by the place.
    Walked walked = Walk(tree, tree.Path("root"), {}, &files);
    EXPECT_EQ(walked.files, (Files{"root/b/y.php"}));
    EXPECT_EQ(walked.errors, (std::vector<std::string>{"the disk is gone at EnumerateFilesInFolder"}));

    // A folder that is not there (a workspace folder of another disk, one
    // deleted meanwhile) is empty, not a failure; nor is a file taken for one.
    PhysicalFileSystem physical;
    walked = Walk(tree, tree.Path("root/missing"), {}, &physical);
    EXPECT_TRUE(walked.files.empty());
    // The streamed part is evaluated just when the check fails, so errors[0] is not read from an
    // empty vector.
    EXPECT_TRUE(walked.errors.empty()) << walked.errors[0];
    walked = Walk(tree, tree.Path("root/a/x.php"), {}, &physical);
    EXPECT_TRUE(walked.files.empty());
    EXPECT_TRUE(walked.errors.empty()) << walked.errors[0];
}

TEST(FolderEnumeratorTest, AFolderWithoutReadPermissionIsLoggedAndSkipped) {
    TempTree tree;
    tree.File("root/locked/x.php");
    tree.File("root/open/y.php");
    fs::permissions(tree.root / "locked", fs::perms::none);
    std::error_code error;
    // Some users, root among them, are not bound by permission bits. The test therefore tries the
    // listing itself and skips if it succeeds.
    if (fs::directory_iterator(tree.root / "locked", error); !error)
        GTEST_SKIP() << "this user reads every folder";
    PhysicalFileSystem physical;
    Walked walked = Walk(tree, tree.Path("root"), {}, &physical);
    EXPECT_EQ(walked.files, (Files{"root/open/y.php"}));
    // An ASSERT, because the checks after it index errors[0].
    ASSERT_EQ(walked.errors.size(), 1u);
    EXPECT_NE(walked.errors[0].find((tree.root / "locked").string()), std::string::npos) << walked.errors[0];
    EXPECT_TRUE(walked.errors[0].ends_with(" at EnumerateFilesInFolder"));
}

TEST(FolderEnumeratorTest, EnumerateFilesSharesOneVisitedSetAndFiltersByPatternThenPredicate) {
    TempTree tree;
    tree.File("root/a.php");
    tree.File("root/b.PHP");
    tree.File("root/c.inc");
    tree.File("root/inner/d.php");
    tree.File("root/inner/composer.json");
    tree.File("other/e.php");
    SortedFileSystem files;
    std::vector<std::string> flags;
    FolderEnumerator::Hooks hooks;
    // Takes nothing; it is there to record the flag that EnumerateFiles passes on.
    hooks.ComposerTryHandle = [&](std::u16string_view, bool flag) {
        flags.push_back(flag ? "true" : "false");
        return false;
    };
    FolderEnumerator enumerator(files, hooks);
    auto run = [&](std::vector<std::u16string> starts, std::u16string_view pattern,
                   const FolderEnumerator::FileMatcher& predicate) {
        Files seen;
        enumerator.EnumerateFiles(starts, [&](std::u16string_view file) { seen.push_back(Relative(tree, file)); },
                                  pattern, predicate, {});
        return seen;
    };
    // The inner start lies in the first: its files come once.
    EXPECT_EQ(run({tree.Path("root"), tree.Path("root/inner"), tree.Path("other")}, u".php", nullptr),
              (Files{"root/a.php", "root/b.PHP", "root/inner/d.php", "other/e.php"}));
    // EnumerateFiles hands the hook false where Walk hands it true.
    EXPECT_TRUE(std::all_of(flags.begin(), flags.end(), [](const std::string& f) { return f == "false"; }));
    // Finding composer.json here shows that each call starts with a new visited set: the previous
    // run had already been through root/inner.
    EXPECT_EQ(run({tree.Path("root/inner")}, u"COMPOSER.JSON", nullptr), (Files{"root/inner/composer.json"}));
    // The pattern lets all five files through, so the predicate decides. Its ends_with is
    // case-sensitive, which is why b.PHP stays in.
    EXPECT_EQ(run({tree.Path("root")}, u"", [](std::u16string_view path) { return !path.ends_with(u".php"); }),
              (Files{"root/b.PHP", "root/c.inc", "root/inner/composer.json"}));
    Files none;
    // A null callback must be accepted; the check is simply that the call returns.
    enumerator.EnumerateFiles(std::vector<std::u16string>{tree.Path("root")}, nullptr, u"", nullptr, {});
    std::stop_source stop;
    stop.request_stop();
    enumerator.EnumerateFiles(
        std::vector<std::u16string>{tree.Path("root")}, [&](std::u16string_view) { none.push_back("x"); }, u"", nullptr,
        stop.get_token());
    EXPECT_TRUE(none.empty());
}

TEST(FolderEnumeratorTest, FileMatcherPatterns) {
    struct Case {
        std::u16string pattern;
        std::u16string path;
        bool matches;
    };
    // A pattern starting with "." or "*" is matched against the end of the path without regard to
    // case: ".php" accepts A.PHP but not a.php5. Another pattern must equal the whole last name,
    // so "composer.json" rejects my-composer.json and accepts a path with no slash at all.
    const Case cases[] = {
        {u"", u"/w/a.txt", true},
        {u".php", u"/w/a.php", true},
        {u".php", u"/w/A.PHP", true},
        {u".php", u"/w/a.php5", false},
        {u".php", u"/w/php", false},
        {u"*.inc", u"/w/lib.INC", true},
        {u"*.inc", u"/w/lib.inc.php", false},
        {u"*", u"/w/anything", true},
        {u"composer.json", u"/w/vendor/Composer.JSON", true},
        {u"composer.json", u"/w/my-composer.json", false},
        {u"composer.json", u"/w/composer.json/x", false},
        {u"composer.json", u"composer.json", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderEnumerator::MakeFileMatcher(c.pattern)(c.path), c.matches)
            << Utf16ToUtf8(c.pattern) << " on " << Utf16ToUtf8(c.path);
}

TEST(FolderEnumeratorTest, ALeasedVisitedSetComesBackEmpty) {
    {
        FolderEnumerator::VisitedLease lease = FolderEnumerator::RentVisitedSet();
        EXPECT_TRUE(lease->Add("/a"));
        // Add reports whether the entry was new, which lets one call both test and mark a folder.
        EXPECT_FALSE(lease->Add("/a"));
        EXPECT_TRUE(lease->Contains("/a"));
    }
    // The pool keeps at most this many; the set just given back is among them.
    std::vector<FolderEnumerator::VisitedLease> leases;
    for (int32_t i = 0; i < quorvale::php::syntax::PoolSizeForProcessors(); ++i)
        leases.push_back(FolderEnumerator::RentVisitedSet());
    for (const FolderEnumerator::VisitedLease& lease : leases)
        EXPECT_EQ(lease->Count(), 0u);
}

} // namespace

// The stub cache on disk, always over a temporary folder: file names, writing and reading back,
// the version guard, the two failure logs, clearing, and names and files that try to leave the
// folder.
#include "library/manual/ManualJsonStream.h"
#include "library/stubs/LibraryNodeContentContext.h"
#include "library/stubs/PackageStubCache.h"
#include "text/Utf.h"

#include "../project/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <vector>

using namespace quorvale::php::library;
using quorvale::php::nodes::project::IProjectLogger;
using quorvale::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Each message becomes one line with its kind in front, "E " for an error and "I " for
// information, so a test can check both with one comparison. Log is const in the interface, hence
// the mutable list. There is no lock here, so one instance serves one thread.
class RecordingLogger : public IProjectLogger {
public:
    void Log(bool isError, std::u16string_view message) const override {
        lines.push_back((isError ? "E " : "I ") + quorvale::text::Utf16ToUtf8(message));
    }
    mutable std::vector<std::string> lines;
};

// A gzip member of `chunk` repeated `times` times, compressed a chunk at a time.
std::string Gzip(const std::string& chunk, std::size_t times = 1, int level = Z_DEFAULT_COMPRESSION) {
    // Zeroing the stream leaves its allocator hooks null, which makes zlib use its own. Adding 16
    // to MAX_WBITS asks for a gzip header and trailer in place of zlib's.
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    char buffer[65536];
    // Runs one pass more than `times`: the extra pass has no input and only finishes the stream.
    // With times = 1, pass 0 feeds the chunk and pass 1 writes what is still held back and the
    // trailer.
    for (std::size_t done = 0; done <= times; ++done) {
        bool last = done == times;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        z.avail_in = last ? 0 : static_cast<uInt>(chunk.size());
        // A completely filled buffer may mean that more output is waiting, so deflate is called
        // again until it leaves room. Stopping earlier would lose compressed bytes.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// Decompresses with the library's own stream class, so a test can compare the text inside a stub
// file without going through the cache's reader.
std::string Gunzip(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string compressed((std::istreambuf_iterator<char>(in)), {});
    return quorvale::php::manual::ManualJsonStream(
               std::span(reinterpret_cast<const unsigned char*>(compressed.data()), compressed.size()))
        .ReadToEnd();
}

// Every path below `root`, with the regular files' contents, to show that nothing changed.
std::set<std::string> Snapshot(const fs::path& root) {
    std::set<std::string> entries;
    // The iterator does not descend into linked folders by default, so a link to a folder shows up
    // as a single entry and its target's files do not.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string entry = it->path().lexically_relative(root).string();
        // is_regular_file follows links, so the second check is needed to keep a link from being
        // listed with its target's contents. Files become "path=contents"; folders and links are
        // the bare path.
        if (it->is_regular_file() && !it->is_symlink()) {
            std::ifstream in(it->path(), std::ios::binary);
            entry += "=" + std::string((std::istreambuf_iterator<char>(in)), {});
        }
        entries.insert(entry);
    }
    return entries;
}

// The smallest stub with something to compare: one named function, and constants and types that
// are present but empty. The version can be chosen so that the version guard can be tried on both
// sides of its limit.
LibraryNodeContent SmallStub(std::int32_t version = LibraryNodeContent::CurrentVersion) {
    LibraryNodeContent c;
    c.nodes_v = version;
    c.Functions = std::vector<quorvale::php::manual::model::Function>(1);
    c.Functions->at(0).Name = u"acme_helper";
    c.Constants.emplace();
    c.Types.emplace();
    return c;
}

// Member order matters: `folder` is built from `temp`, and `cache` from `folder`. Members go in
// reverse order, so the temporary folder outlives the cache that points into it. Nothing here
// creates `folder` itself; tests that write through `temp` or the cache bring it into being.
struct StubCacheFileTest : ::testing::Test {
    TempFolder temp;
    fs::path folder = temp.Path() / "cache";
    PackageStubCache cache{folder};
    RecordingLogger logger;
};

} // namespace

// The version and its dot appear only when there is a version: "acme/tools" with "1.2.0" gives
// acme/tools.1.2.0.json.gz, while an empty and an absent version both give acme/tools.json.gz.
// Those two forms name the same file, and they must hash alike too.
TEST(StubCacheTest, FileNames) {
    EXPECT_EQ((StubId{u"acme/tools", u"1.2.0"}).ToJsonGzFileName(), u"acme/tools.1.2.0.json.gz");
    EXPECT_EQ((StubId{u"acme/tools", u""}).ToJsonGzFileName(), u"acme/tools.json.gz");
    EXPECT_EQ((StubId{u"acme/tools", std::nullopt}).ToJsonGzFileName(), u"acme/tools.json.gz");
    EXPECT_EQ(std::hash<StubId>()(StubId{u"a", std::nullopt}), std::hash<StubId>()(StubId{u"a", u""}));
}

// Names that could leave the folder, and names of no known form.
std::vector<StubId> HostileIds() {
    // The names with a NUL are built with an explicit length, because a plain literal would end at
    // the NUL and turn into an ordinary name. u"acme/to\0ls" has 10 characters counting the NUL.
    return {
        {u"../x", u"1"},
        {u"a/../../b", u"1"},
        {u"/abs", u"1"},
        {u"acme/tools", u"1.0/../../x"},
        {std::u16string(u"acme/to\0ls", 10), u"1"},
        {u"acme/tools", std::u16string(u"1\0", 2)},
        {u"a/b/c", u"1"},
        {u"acme/", u"1"},
        {u"acme/.hidden", u"1"},
        {u"..", std::nullopt},
        {std::nullopt, u"1"},
        {u"", u""},
        {u"acme/tools", u".1"},
        {u"acme\\tools", u"1"},
        {u"acme/t\u00f6ols", u"1"},
    };
}

TEST_F(StubCacheFileTest, PathsLieInTheVendorFolder) {
    EXPECT_EQ(cache.PackageCachePath({u"acme/tools", u"1.2.0"}), folder / "acme" / "tools.1.2.0.json.gz");
    EXPECT_EQ(cache.PackageCachePath({u"acme/tools", u""}), folder / "acme" / "tools.json.gz");
    // A name without a vendor part lies directly in the cache folder, and a version may hold
    // letters, '-' and '+'.
    EXPECT_EQ(cache.PackageCachePath({u"single", u"dev-main+2"}), folder / "single.dev-main+2.json.gz");
    // A refused id has no path at all, which is what lets the reading and writing calls turn it
    // down before they touch the disk.
    for (const StubId& id : HostileIds())
        EXPECT_EQ(cache.PackageCachePath(id), std::nullopt) << quorvale::text::Utf16ToUtf8(id.name.value_or(u"-"));
}

TEST_F(StubCacheFileTest, HostileNamesChangeNothing) {
    temp.Write("cache/acme/keep.json.gz", "user");
    temp.Write("outside.json.gz", "user");
    // The snapshot starts at the parent of the cache folder, so a file made one level up, as
    // "../x" would do, shows as a change too.
    auto before = Snapshot(temp.Path());
    LibraryNodeContent stub = SmallStub();
    std::shared_ptr<LibraryNodeContent> read;
    for (const StubId& id : HostileIds()) {
        EXPECT_FALSE(cache.TryCacheStub(id, &stub));
        EXPECT_FALSE(cache.TryCacheStub(id, std::string_view("{}")));
        // `read` starts out null and has to stay so. A refused name counts as a quiet miss, which
        // is why the log is still empty at the end.
        EXPECT_FALSE(cache.TryReadCachedStub(&logger, id, 16, read));
        EXPECT_FALSE(read);
    }
    EXPECT_EQ(Snapshot(temp.Path()), before);
    EXPECT_TRUE(logger.lines.empty());
}

TEST_F(StubCacheFileTest, StoresAndReadsBack) {
    LibraryNodeContent stub = SmallStub();
    StubId id{u"acme/tools", u""};
    ASSERT_TRUE(cache.TryCacheStub(id, &stub));
    // Compares the decompressed file with the writer's text byte for byte, so the cache may add
    // nothing of its own around the document.
    EXPECT_EQ(Gunzip(folder / "acme" / "tools.json.gz"), LibraryNodeContentContext::Write(stub));
    std::shared_ptr<LibraryNodeContent> read;
    ASSERT_TRUE(cache.TryReadCachedStub(&logger, id, 16, read));
    EXPECT_EQ(*read, stub);
    // A newer stub replaces the old file whole, and no temporary file stays behind.
    stub.Functions->at(0).Name = u"renamed";
    ASSERT_TRUE(cache.TryCacheStub(id, &stub));
    // The logger is optional: a null one is accepted here. `read` still holds the first stub, so
    // the check of the new name shows that it was replaced.
    ASSERT_TRUE(cache.TryReadCachedStub(nullptr, id, 16, read));
    EXPECT_EQ(read->Functions->at(0).Name, u"renamed");
    EXPECT_EQ(Snapshot(folder).size(), 2u); // acme and acme/tools.json.gz
    // A null stub is answered with false, and nothing is logged for it.
    EXPECT_FALSE(cache.TryCacheStub(id, static_cast<const LibraryNodeContent*>(nullptr)));
    EXPECT_TRUE(logger.lines.empty());
}

TEST_F(StubCacheFileTest, VersionGuard) {
    StubId id{u"acme/tools", u"1.0.0"};
    std::shared_ptr<LibraryNodeContent> read;
    // The minimum asked for is 16, so 15 and 0 are turned down while 16 and the newer 17 pass.
    // Version 0 comes last on purpose for the check below: `read` then still holds the stub of
    // version 17, and the refused read has to reset it to null.
    for (auto [version, accepted] : {std::pair{15, false}, {16, true}, {17, true}, {0, false}}) {
        LibraryNodeContent stub = SmallStub(version);
        ASSERT_TRUE(cache.TryCacheStub(id, &stub));
        EXPECT_EQ(cache.TryReadCachedStub(&logger, id, 16, read), accepted) << version;
        EXPECT_EQ(static_cast<bool>(read), accepted);
    }
    // The text overload stores the string as it is. "null" is valid JSON but holds no stub, so it
    // can be written and yet not be read back.
    ASSERT_TRUE(cache.TryCacheStub(id, std::string_view("null")));
    EXPECT_FALSE(cache.TryReadCachedStub(&logger, id, 16, read));
    // Covers two kinds of missing file: one in a vendor folder that exists, and one whose vendor
    // folder does not.
    EXPECT_FALSE(cache.TryReadCachedStub(&logger, {u"acme/missing", u"1"}, 16, read));
    EXPECT_FALSE(cache.TryReadCachedStub(&logger, {u"nobody/missing", u"1"}, 16, read));
    EXPECT_TRUE(logger.lines.empty()); // old, null and missing stubs are quietly not cached
}

TEST_F(StubCacheFileTest, UnreadableStubsAreLogged) {
    StubId id{u"acme/tools", u"1.0.0"};
    std::string good = Gzip(R"({"nodes_v":16})");
    std::shared_ptr<LibraryNodeContent> read;
    // The prefix tells which stage failed: "getting" when the bytes cannot be read or
    // decompressed, "deserializing" when they decompress but the JSON does not read as a stub.
    const std::string getting = "E Error getting cached package acme/tools@1.0.0: ";
    const std::string deserializing = "E Error deserializing package acme/tools@1.0.0: ";
    struct Case {
        std::string bytes, expectedPrefix;
    };
    // Half a gzip member and plain text fail in decompression. The last two decompress well, but
    // one lacks its closing brace and the other gives the version as a string, which is an error
    // and not taken as 16.
    const Case cases[] = {
        {good.substr(0, good.size() / 2), getting},
        {"not gzip at all", getting},
        {Gzip("{\"nodes_v\":16"), deserializing},
        {Gzip("{\"nodes_v\":\"16\"}"), deserializing},
    };
    for (const Case& c : cases) {
        // The list is emptied for each case so that exactly one line per failure can be required;
        // the assertion on the size also guards the index below it.
        logger.lines.clear();
        temp.Write("cache/acme/tools.1.0.0.json.gz", c.bytes);
        EXPECT_FALSE(cache.TryReadCachedStub(&logger, id, 16, read));
        EXPECT_FALSE(read);
        ASSERT_EQ(logger.lines.size(), 1u);
        EXPECT_EQ(logger.lines[0].rfind(c.expectedPrefix, 0), 0u) << logger.lines[0];
        EXPECT_GT(logger.lines[0].size(), c.expectedPrefix.size()); // the error's message follows
    }
    // A byte-order mark is recognised.
    temp.Write("cache/acme/tools.1.0.0.json.gz", Gzip("\xEF\xBB\xBF{\"nodes_v\":16}"));
    EXPECT_TRUE(cache.TryReadCachedStub(nullptr, id, 16, read));
}

TEST_F(StubCacheFileTest, LinksAreNotFollowed) {
    TempFolder outside;
    // The target is a readable stub of an accepted version, so only the link can be the reason why
    // the reads below fail.
    outside.Write("tools.1.0.0.json.gz", Gzip(R"({"nodes_v":16})"));
    fs::create_directories(folder / "acme");
    fs::create_symlink(outside.Path() / "tools.1.0.0.json.gz", folder / "acme" / "tools.1.0.0.json.gz");
    fs::create_directory_symlink(outside.Path(), folder / "linked");
    std::shared_ptr<LibraryNodeContent> read;
    EXPECT_FALSE(cache.TryReadCachedStub(&logger, {u"acme/tools", u"1.0.0"}, 16, read));
    EXPECT_FALSE(cache.TryReadCachedStub(&logger, {u"linked/tools", u"1.0.0"}, 16, read));
    // Unlike a missing stub, a link is reported as an error, one line for the linked file and one
    // for the linked vendor folder.
    ASSERT_EQ(logger.lines.size(), 2u);
    EXPECT_EQ(logger.lines[1].rfind("E Error getting cached package linked/tools@1.0.0: ", 0), 0u);

    // Writing through a linked vendor folder is refused; a link in the stub's place is replaced,
    // never written through.
    auto before = Snapshot(outside.Path());
    LibraryNodeContent stub = SmallStub();
    // Refused by the open that follows no link (ENOTDIR for a folder opened so, ELOOP for
    // a file), the same as root or as another user: not by permission bits.
    try {
        // The refusal arrives as an exception and not as a false result, so simply returning from
        // this call is a failure.
        cache.TryCacheStub({u"linked/tools", u"1.0.0"}, &stub);
        ADD_FAILURE() << "writing through a linked vendor folder was not refused";
    } catch (const std::system_error& error) {
        EXPECT_TRUE(error.code() == std::errc::not_a_directory ||
                    error.code() == std::errc::too_many_symbolic_link_levels)
            << error.what() << ": " << error.code().message();
    }
    // Here the vendor folder is real and only the stub's own name is a link. Renaming a file over
    // a link replaces the link and leaves its target alone, as the two checks below confirm.
    EXPECT_TRUE(cache.TryCacheStub({u"acme/tools", u"1.0.0"}, &stub));
    EXPECT_FALSE(fs::is_symlink(folder / "acme" / "tools.1.0.0.json.gz"));
    EXPECT_EQ(Snapshot(outside.Path()), before);
}

TEST_F(StubCacheFileTest, GzipBombIsRefusedInBoundedMemory) {
    // One chunk of 1 MiB repeated 1024 times makes the 1 GiB, and compressing chunk by chunk keeps
    // the test's own memory small.
    temp.Write("cache/acme/bomb.json.gz", Gzip(std::string(std::size_t(1) << 20, '\0'), 1024, 9));
    rusage before{};
    // ru_maxrss is a high-water mark that never falls. Taking it after the file has been built
    // keeps the cost of compressing out of the difference.
    getrusage(RUSAGE_SELF, &before);
    std::shared_ptr<LibraryNodeContent> read;
    EXPECT_FALSE(cache.TryReadCachedStub(&logger, {u"acme/bomb", u""}, 16, read));
    ASSERT_EQ(logger.lines.size(), 1u);
    // The id's version is empty, so nothing stands between '@' and the colon.
    EXPECT_EQ(logger.lines[0].rfind("E Error getting cached package acme/bomb@: ", 0), 0u) << logger.lines[0];
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // 1 GiB inflated against a cap of 64 MiB; the peak is counted in KiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024);
}

TEST_F(StubCacheFileTest, ClearCacheRemovesOnlyStubs) {
    TempFolder outside;
    outside.Write("victim.json.gz", "outside");
    temp.Write("cache/top.json.gz", "stub");
    temp.Write("cache/acme/tools.1.0.json.gz", "stub");
    temp.Write("cache/acme/other.json.gz", "stub");
    temp.Write("cache/acme/notes.txt", "user");
    temp.Write("cache/acme/.tools.json.gz.1.2.tmp", "half-written");
    temp.Write("cache/acme/deep/down.json.gz", "too deep");
    temp.Write("cache/.hidden/x.json.gz", "not a vendor");
    // A folder and links with fitting names check that the name alone does not decide: only
    // regular files are removed.
    fs::create_directory(folder / "acme" / "folder.json.gz");
    fs::create_symlink(outside.Path() / "victim.json.gz", folder / "acme" / "link.json.gz");
    fs::create_directory_symlink(outside.Path(), folder / "linked");
    auto outsideBefore = Snapshot(outside.Path());

    // The three are top.json.gz, acme/tools.1.0.json.gz and acme/other.json.gz. Clearing looks at
    // the cache folder and one level of vendor folders, so acme/deep is not entered, and acme
    // itself stays.
    EXPECT_EQ(cache.ClearCache(&logger), 3);
    EXPECT_EQ(logger.lines, std::vector<std::string>{"I Deleting " + folder.string() + " ..."});
    EXPECT_EQ(Snapshot(outside.Path()), outsideBefore);
    // Only paths matter here, so the "=contents" part is cut off. An entry without '=' is kept
    // whole, since find then returns npos.
    std::set<std::string> left;
    for (const auto& entry : Snapshot(folder))
        left.insert(entry.substr(0, entry.find('=')));
    EXPECT_EQ(left, (std::set<std::string>{"acme", "acme/notes.txt", "acme/.tools.json.gz.1.2.tmp", "acme/deep",
                                           "acme/deep/down.json.gz", ".hidden", ".hidden/x.json.gz",
                                           "acme/folder.json.gz", "acme/link.json.gz", "linked"}));
}

// A folder that does not exist is not an error: the opening message is still logged and the count
// is 0.
TEST_F(StubCacheFileTest, ClearCacheOfAMissingFolder) {
    EXPECT_EQ(cache.ClearCache(&logger), 0);
    EXPECT_EQ(logger.lines, std::vector<std::string>{"I Deleting " + folder.string() + " ..."});
    EXPECT_EQ(cache.ClearCache(nullptr), 0);
}

// Makes one file undeletable: a read-only folder stops other users, the immutable flag stops
// root too. Undone when it goes.
class Undeletable {
public:
    // Removing a file needs write permission on its folder, not on the file, so the folder is what
    // gets locked. Read and execute remain, so it can still be listed.
    explicit Undeletable(const fs::path& file) : file_(file) {
        if (geteuid() != 0) {
            fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
            active_ = true;
        } else if (SetImmutable(true)) {
            active_ = true;
        }
    }
    // Has to run before the temporary folder is removed, or that removal would meet the same
    // obstacle.
    ~Undeletable() {
        if (geteuid() != 0)
            fs::permissions(file_.parent_path(), fs::perms::owner_all);
        else if (active_)
            SetImmutable(false);
    }
    // False when running as root on a file system that does not take the immutable flag; the test
    // is skipped then.
    bool Active() const { return active_; }

private:
    bool SetImmutable(bool on) const {
        int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The current flags are read first so that only the immutable bit changes. If reading them
        // fails, the short circuit keeps the made-up value from being written back.
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    fs::path file_;
    bool active_ = false;
};

TEST_F(StubCacheFileTest, ClearCacheLogsWhatItCannotDelete) {
    temp.Write("cache/acme/a.json.gz", "stub");
    temp.Write("cache/acme/tools.json.gz", "stub");
    temp.Write("cache/acme/z.json.gz", "stub");
    {
        // The inner block ends the lock before the checks below and before the fixture cleans up.
        // The stubs have to be written earlier, as the folder may be read-only from here on.
        Undeletable stuck(folder / "acme" / "tools.json.gz");
        if (!stuck.Active())
            GTEST_SKIP() << "no way to make a file undeletable here";
        // For root only the one flagged file resists, so its two neighbours are still deleted and
        // one failure does not stop the rest. For other users the whole folder is read-only, so
        // nothing goes.
        EXPECT_EQ(cache.ClearCache(&logger), geteuid() == 0 ? 2 : 0);
    }
    // At least the opening message and one failure; without root each of the three stubs may add
    // its own.
    ASSERT_GE(logger.lines.size(), 2u);
    const std::string failed = "E Failed to delete " + (folder / "acme" / "tools.json.gz").string() + ". ";
    bool found = false;
    for (const std::string& line : logger.lines)
        found = found || (line.rfind(failed, 0) == 0 && line.size() > failed.size());
    EXPECT_TRUE(found) << logger.lines[1];
}

TEST(StubCacheFolderTest, DefaultAndSetting) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(PackageStubCache::DefaultCacheFolder(), fs::path("/data/home/QUORVALE/packages-cache"));
    // A relative value is ignored, with the same result as an unset variable: the folder below
    // .local/share.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_NE(PackageStubCache::DefaultCacheFolder().string().find("/.local/share/QUORVALE/packages-cache"),
              std::string::npos);
    unsetenv("XDG_DATA_HOME");
    EXPECT_NE(PackageStubCache::DefaultCacheFolder().string().find("/.local/share/QUORVALE/packages-cache"),
              std::string::npos);
    if (oldXdg)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);

    PackageStubCache cache(fs::path("/default/cache"));
    cache.SetCacheFolder(u"/custom/cache");
    EXPECT_EQ(cache.CacheFolder(), fs::path("/custom/cache"));
    // An empty path, a relative one and one with an embedded NUL, its length of 4 given so that
    // the NUL is kept.
    for (std::u16string bad : {std::u16string(), std::u16string(u"relative/cache"), std::u16string(u"/x\0y", 4)}) {
        // Setting a valid folder first shows that a bad value goes back to the default folder and
        // does not just leave the previous setting in place.
        cache.SetCacheFolder(u"/custom/cache");
        cache.SetCacheFolder(bad);
        EXPECT_EQ(cache.CacheFolder(), fs::path("/default/cache"));
    }
}

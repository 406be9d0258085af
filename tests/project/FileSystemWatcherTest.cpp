/*
 * Changes real temporary folders and checks what a recursive watcher reports about them, first on
 * its own and then hooked to an .editorconfig workspace. Handlers run on another thread than the
 * test, so they store what they see under a mutex and signal a condition variable on which the
 * test waits with a time limit. Handlers refer to locals of the test, which makes the order of
 * declaration and destruction matter. The last tests cover an overflowing kernel queue and a
 * handler that destroys its own watcher.
 */
#include "TempFolder.h"

#include "project/editorconfig/ConventionProviderFactory.h"
#include "project/editorconfig/FileContext.h"
#include "project/filesystem/FileSystemWatcher.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

using namespace quorvale::utils::filesystem;
using quorvale::testing::TempFolder;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
using namespace std::chrono_literals;

namespace {

// Events seen so far, as "kind path" lines relative to the root, with a
// bounded wait for an expected line.
class Recorder {
public:
    // The root comes without a slash at its end; Relative counts on that when it cuts the prefix.
    explicit Recorder(std::string root) : root_(std::move(root)) {}

    void Add(const FileSystemEvent& e) {
        // Indexed by the numeric value of the event kind, so the order here has to follow the
        // enum's.
        static const char* kinds[] = {"created", "changed", "deleted", "renamed"};
        std::string line = std::string(kinds[static_cast<int>(e.Kind)]) + " " + Relative(e.FullPath);
        if (!e.OldFullPath.empty())
            line += " from " + Relative(e.OldFullPath);
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        cv_.notify_all();
    }

    bool WaitFor(const std::string& line, std::chrono::milliseconds timeout = 5s) { return WaitFor(line, 1, timeout); }

    // Waits until `line` was reported `times` times.
    bool WaitFor(const std::string& line, std::size_t times, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        // Counts over everything recorded so far, so an event that came before the call is not
        // missed. For the same reason a line seen earlier satisfies the wait at once, and waiting
        // for a repetition needs `times`.
        return cv_.wait_for(lock, timeout, [&] {
            return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line)) >= times;
        });
    }

    std::vector<std::string> Lines() {
        // Returns a copy, so callers can loop over it while Add goes on appending.
        std::lock_guard lock(mutex_);
        return lines_;
    }

    std::string Dump() {
        std::string all;
        // Lines takes the mutex itself, so Dump must not be called with it held.
        for (const std::string& l : Lines())
            all += l + "\n";
        return all;
    }

private:
    std::string Relative(const std::u16string& path) const {
        std::string p = Utf16ToUtf8(path);
        // Cuts the root and the slash after it: with root "/t/w", "/t/w/a/b.php" becomes
        // "a/b.php". A path that does not begin with the root stays whole.
        return p.compare(0, root_.size(), root_) == 0 ? p.substr(root_.size() + 1) : p;
    }

    std::string root_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
};

} // namespace

TEST(FileSystemWatcher, ReportsChangesInNestedFolders) {
    TempFolder dir;
    dir.Write("a/b/old.php", "x");
    Recorder recorder(dir.Path().string());
    // Declared after the recorder, so it is destroyed first and its handler never refers to a dead
    // recorder.
    FileSystemWatcher watcher(Utf8ToUtf16(dir.Path().string()), {}, [&](const FileSystemEvent& e) { recorder.Add(e); });

    dir.Write("a/b/new.php", "1");
    EXPECT_TRUE(recorder.WaitFor("created a/b/new.php")) << recorder.Dump();
    EXPECT_TRUE(recorder.WaitFor("changed a/b/new.php")) << recorder.Dump();

    // The file changes both folder and name, yet this has to arrive as one rename, not as a
    // deletion and a creation.
    std::filesystem::rename(dir / "a/b/old.php", dir / "a/moved.php");
    EXPECT_TRUE(recorder.WaitFor("renamed a/moved.php from a/b/old.php")) << recorder.Dump();

    std::filesystem::remove(dir / "a/b/new.php");
    EXPECT_TRUE(recorder.WaitFor("deleted a/b/new.php")) << recorder.Dump();

    // A folder made after the watch started is watched too, and what was
    // written into it before its watch existed is reported.
    dir.Write("c/d/e/deep.php", "2");
    // Waiting here first shows that the new folders were picked up, so that later.php tests the
    // watch on them rather than the initial look inside.
    EXPECT_TRUE(recorder.WaitFor("created c/d/e/deep.php")) << recorder.Dump();
    dir.Write("c/d/e/later.php", "3");
    EXPECT_TRUE(recorder.WaitFor("created c/d/e/later.php")) << recorder.Dump();

    // A renamed folder keeps being watched under its new name.
    std::filesystem::rename(dir / "c/d", dir / "c/x");
    EXPECT_TRUE(recorder.WaitFor("renamed c/x from c/d")) << recorder.Dump();
    // The file lies in `e`, below the renamed folder. `e` itself was not renamed, but paths
    // reported from it must carry the new parent name.
    dir.Write("c/x/e/after.php", "4");
    EXPECT_TRUE(recorder.WaitFor("created c/x/e/after.php")) << recorder.Dump();

    // Moving out of the tree is a deletion.
    TempFolder outside;
    std::filesystem::rename(dir / "a/moved.php", outside / "gone.php");
    EXPECT_TRUE(recorder.WaitFor("deleted a/moved.php")) << recorder.Dump();

    // A file moved in from outside over a known one is reported: editors and
    // tools save that way.
    outside.Write("replacement.php", "new content");
    std::filesystem::rename(outside / "replacement.php", dir / "c/x/e/after.php");
    // Two are needed because the write of after.php above already recorded this line once.
    EXPECT_TRUE(recorder.WaitFor("created c/x/e/after.php", std::size_t{2})) << recorder.Dump();
}

TEST(FileSystemWatcher, FilterAndFolderEvents) {
    TempFolder dir;
    Recorder recorder(dir.Path().string());
    FileSystemWatcher::Options options;
    options.Filter = u".editorconfig";
    // Turns off reports about folders only: the new folder `sub` must still be watched for the
    // file in it to be found.
    options.IncludeDirectoryEvents = false;
    FileSystemWatcher watcher(Utf8ToUtf16(dir.Path().string()), options,
                              [&](const FileSystemEvent& e) { recorder.Add(e); });
    dir.Write("sub/x.php", "1");
    dir.Write("sub/.editorconfig", "[*]\n");
    // x.php and the folder were made before this file, so waiting for it gives an unwanted report
    // of either the chance to show up in the list.
    EXPECT_TRUE(recorder.WaitFor("created sub/.editorconfig")) << recorder.Dump();
    for (const std::string& line : recorder.Lines())
        EXPECT_EQ(line.find("x.php"), std::string::npos) << line;
    for (const std::string& line : recorder.Lines())
        EXPECT_NE(line, "created sub");

    EXPECT_TRUE(FileSystemWatcher::MatchesFilter(u"a.php", u"*.php"));
    EXPECT_FALSE(FileSystemWatcher::MatchesFilter(u"a.phpx", u"*.php"));
    EXPECT_TRUE(FileSystemWatcher::MatchesFilter(u"abc", u"a?c"));
    // This pattern matches a name without a dot too.
    EXPECT_TRUE(FileSystemWatcher::MatchesFilter(u"anything", u"*.*"));
}

TEST(FileSystemWatcher, MissingFolderFails) {
    // A folder that cannot be watched fails in the constructor, so the caller does not get a
    // watcher that stays silent.
    EXPECT_THROW(FileSystemWatcher(u"/nonexistent/qv-folder", {}, [](const FileSystemEvent&) {}), std::system_error);
}

TEST(EditorConfigWatching, InvalidatesWhatChanges) {
    using namespace quorvale::editorconfig;
    TempFolder dir;
    dir.Write(".editorconfig", "[*]\nk = 1\n");
    dir.Write("never/x.php", "");
    ConventionProviderFactory factory;
    auto ws = std::make_shared<Workspace>(Utf8ToUtf16(dir.Path().string()), factory.GetFileReaderCreator());
    std::mutex mutex;
    std::condition_variable cv;
    int changes = 0;
    ws->OnChange().Add([&](Workspace&) {
        std::lock_guard lock(mutex);
        ++changes;
        cv.notify_all();
    });
    auto waitChanges = [&](int n) {
        // Waits for at least n changes; surplus ones are caught by the exact counts.
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, 5s, [&] { return changes >= n; });
    };
    ASSERT_TRUE(factory.TryHookWatcher(ws.get()));
    std::u16string file = Utf8ToUtf16((dir / "a.php").string());
    std::optional<std::u16string> value;
    // This read puts the root's file into the cache, without which rewriting it would not be a
    // change to known data.
    ASSERT_TRUE(FileContext(ws, file).TryGetConvention(u"k", value));
    EXPECT_EQ(*value, u"1");

    auto count = [&] {
        std::lock_guard lock(mutex);
        return changes;
    };
    // Events arrive in order, so once a later change is seen, every earlier
    // event has been handled: the exact counts below are not timing-dependent.

    // A new file anywhere below the root counts, although never asked for.
    dir.Write("never/.editorconfig", "[*]\nk = 3\n");
    EXPECT_TRUE(waitChanges(1));
    // Deleting a file that was never read raises nothing.
    std::filesystem::remove(dir / "never/.editorconfig");

    dir.Write(".editorconfig", "[*]\nk = 2\n");
    EXPECT_TRUE(waitChanges(2));
    EXPECT_EQ(count(), 2);
    // Reading again matters for more than the value: the file is back in the cache, so its
    // deletion below counts.
    ASSERT_TRUE(FileContext(ws, file).TryGetConvention(u"k", value));
    EXPECT_EQ(*value, u"2");

    // Deleting a file that was read raises once.
    std::filesystem::remove(dir / ".editorconfig");
    EXPECT_TRUE(waitChanges(3));
    // Serves as a marker behind the deletion: once it is seen, the deletion's events are done.
    dir.Write("z/.editorconfig", "");
    EXPECT_TRUE(waitChanges(4));
    // The four are the new file, the rewrite, the deletion of the read file and the marker. If
    // deleting the unread file had raised, or one step had raised twice, the total would be
    // higher.
    EXPECT_EQ(count(), 4);
    EXPECT_FALSE(FileContext(ws, file).TryGetConvention(u"k", value));
    // The change handler uses the mutex, the condition variable and the counter, which were
    // declared after the workspace and so die before it. It is disposed while they still exist.
    ws->Dispose();
}

TEST(FileSystemWatcher, QueueOverflowBecomesARescan) {
    int limit = 0;
    if (FILE* f = fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (fscanf(f, "%d", &limit) != 1)
            limit = 0;
        fclose(f);
    }
    // Zero means that the limit could not be read. At the largest accepted limit, 40000, the test
    // makes 22000 files.
    if (limit <= 0 || limit > 40000)
        GTEST_SKIP() << "inotify queue limit " << limit;
    TempFolder dir;
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    std::set<std::string> created;
    FileSystemWatcher watcher(Utf8ToUtf16(dir.Path().string()), {}, [&](const FileSystemEvent& e) {
        // The wait gives up the mutex, so the test thread can set `released`. After that the
        // condition is already true and later events pass straight through.
        std::unique_lock lock(mutex);
        // Hold the first event until the kernel's queue has overflowed.
        cv.wait_for(lock, 20s, [&] { return released; });
        if (e.Kind == FileSystemEvent::ChangeKind::Created)
            created.insert(Utf16ToUtf8(e.FullPath));
        cv.notify_all();
    });
    // With a limit of 16384 this gives 10192 files and so 20384 events, well past what the queue
    // holds.
    const int count = limit / 2 + 2000; // two events per file
    std::filesystem::create_directories(dir / "d");
    for (int i = 0; i < count; ++i)
        std::ofstream(dir / ("d/f" + std::to_string(i)));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    cv.notify_all();
    std::unique_lock lock(mutex);
    // The one extra entry is the folder `d` itself.
    bool all = cv.wait_for(lock, 30s, [&] { return created.size() >= static_cast<std::size_t>(count + 1); });
    EXPECT_TRUE(all) << created.size() << " of " << count + 1;
}

TEST(FileSystemWatcher, HandlerMayDropItsOwnWatcher) {
    TempFolder dir;
    std::mutex mutex;
    std::condition_variable cv;
    bool dropped = false;
    std::unique_ptr<FileSystemWatcher> watcher;
    watcher = std::make_unique<FileSystemWatcher>(Utf8ToUtf16(dir.Path().string()), FileSystemWatcher::Options{},
                                                  [&](const FileSystemEvent&) {
                                                      // Taken from captured references, as are `dropped`
                                                      // and `cv`, which the handler still uses after the
                                                      // reset. The watcher therefore has to keep the
                                                      // running handler alive until it returns.
                                                      std::lock_guard lock(mutex);
                                                      if (!dropped) {
                                                          // Runs on the thread that delivers events, so
                                                          // destroying the watcher here must not wait for that
                                                          // thread to end.
                                                          watcher.reset();
                                                          dropped = true;
                                                          cv.notify_all();
                                                      }
                                                  });
    // Written only after the pointer has been assigned, so the handler finds a watcher to drop.
    dir.Write("a.php", "1");
    std::unique_lock lock(mutex);
    EXPECT_TRUE(cv.wait_for(lock, 5s, [&] { return dropped; }));
}

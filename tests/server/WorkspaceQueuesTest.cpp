/*
 * Steps the read, parse and analysis queues and the folder and simple workers by hand, calling
 * `NextAsync` directly instead of running worker loops, and checks what reaches a recording
 * project. A file starts as a URI in the read queue, is fetched from a file system, and goes on as
 * decoded text to the parse queue, whose step hands the project a document; archives go to the
 * project straight from the read step. The read step therefore has to run before the parse step.
 * Load counts rise when an item is queued and fall once it is dealt with, however that ends, so
 * many tests check that they return to zero.
 */
#include "server/PhysicalFileSystem.h"
#include "server/workspace/AnalysisQueue.h"
#include "server/workspace/ParseQueue.h"
#include "server/workspace/ProcessFolderWorker.h"
#include "server/workspace/ReadFileQueue.h"
#include "server/workspace/SimpleWorker.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include "server/WorkspaceQueuesFakes.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace quorvale::php::languageserver;
using quorvale::languageserver::textdocument::ClientUri;
using quorvale::php::languageserver::testing::MemoryFileSystem;
using quorvale::php::languageserver::testing::RecordingPipeline;
using Line = RecordingPipeline::Line;
namespace fs = std::filesystem;

/// The read and parse queues over a fake project and file system, stepped by
/// hand one item after another.
struct Pipeline {
    // The order of these members matters: they are built from top to bottom, and the parse queue
    // is given the project, while the read queue is given the files, the parse queue and the
    // project. Destruction runs the other way, so the queues go before what they use.
    RecordingPipeline project;
    MemoryFileSystem files;
    // The last argument is the degree of parallelism. With 1 the items are handled in the order
    // queued, which the tests rely on when they compare whole vectors. A default stop token can
    // never ask for a stop.
    ParseQueue parse{std::stop_token(), project, 1};
    ReadFileQueue read{std::stop_token(), files, parse, project, 1};

    // Only queues the path; nothing is fetched until the read queue is stepped.
    void Read(const std::u16string& path, bool countsForLoad = true) {
        read.Enqueue({countsForLoad, ClientUri::FromLocalPath(path)});
    }
    // Takes one batch through both queues. Where the read step passes nothing on, the parse step
    // runs on an empty queue and simply returns.
    void Run() {
        read.NextAsync();
        parse.NextAsync();
    }
};

TEST(WorkspaceQueuesTest, ReadingHandsTextsToTheParserArchivesToTheProjectAndReportsWhatFailed) {
    Pipeline p;
    p.files.Files[u"/w/a.php"] = {"<?php echo 1;"};
    p.files.Files[u"/w/empty.php"] = {""};
    // The upper-case extension checks that archives are recognised whatever the case. The content
    // is 13 bytes long, the count expected among the archives below.
    p.files.Files[u"/w/lib.PHAR"] = {"archive bytes"};
    p.files.Files[u"/w/empty.phar"] = {""};
    // The two empty optionals leave the reported size and the read length at the real byte count
    // of 5, and `true` makes the read throw. The failure thus comes from reading, not from the
    // size check.
    p.files.Files[u"/w/locked.php"] = {"<?php", {}, {}, true};
    for (const char16_t* path :
         {u"/w/a.php", u"/w/empty.php", u"/w/lib.PHAR", u"/w/empty.phar", u"/w/gone.php", u"/w/locked.php"})
        p.Read(path);
    p.read.Enqueue({true, ClientUri(u"https://example.org/w/b.php")}); // no local path: nothing at all
    // Six paths and the web URI: an item counts from the moment it is queued, before it is known
    // whether there is anything to read.
    EXPECT_EQ(p.read.LoadCount(), 7);

    p.read.NextAsync();
    // One step takes the whole batch, and the empty, missing, locked and non-local items give
    // their counts back just as the readable ones do.
    EXPECT_EQ(p.read.LoadCount(), 0);
    EXPECT_EQ(p.parse.LoadCount(), 1); // only the PHP text goes on
    // One status update for each counted item that leaves the read queue; the parse step adds the
    // eighth for the one text passed on.
    EXPECT_EQ(p.project.LoadStatusUpdates.load(), 7);
    p.parse.NextAsync();
    EXPECT_EQ(p.parse.LoadCount(), 0);
    EXPECT_EQ(p.project.LoadStatusUpdates.load(), 8);

    ASSERT_EQ(p.project.Documents.size(), 1u);
    EXPECT_EQ(p.project.Documents[0].Uri, u"file:///w/a.php");
    EXPECT_EQ(p.project.Documents[0].Text, u"<?php echo 1;");
    EXPECT_EQ(p.project.Documents[0].Stamp.Version, -1);
    // The archive is never parsed as text; an empty one is not even opened.
    EXPECT_EQ(p.project.Archives, (std::vector<std::pair<std::u16string, std::size_t>>{{u"/w/lib.PHAR", 13}}));
    // A missing or unreadable file loses its node; so does an empty one (its
    // old text is gone), but that is no failure.
    EXPECT_EQ(p.project.Removed, (std::vector<std::u16string>{u"file:///w/empty.php", u"file:///w/empty.phar",
                                                              u"file:///w/gone.php", u"file:///w/locked.php"}));
    // The missing file answers -1 and the locked one throws, yet both end in the same message. The
    // two empty files leave no line at all.
    EXPECT_EQ(p.project.Lines, (std::vector<Line>{
                                   {false, u"Parsing phar file /w/lib.PHAR ..."},
                                   {true, u"File file:///w/gone.php could not be read."},
                                   {true, u"File file:///w/locked.php could not be read."},
                               }));
    EXPECT_EQ(p.read.Pending().Count(), 0);
    EXPECT_EQ(p.parse.Pending().Count(), 0);
}

// The flag given when queuing travels with the item into the parse queue, so neither stage counts
// it.
TEST(WorkspaceQueuesTest, FilesOutsideTheLoadAreNotCounted) {
    Pipeline p;
    p.files.Files[u"/w/a.php"] = {"<?php"};
    p.Read(u"/w/a.php", false);
    p.Read(u"/w/gone.php", false);
    EXPECT_EQ(p.read.LoadCount(), 0);
    p.Run();
    EXPECT_EQ(p.read.LoadCount(), 0);
    EXPECT_EQ(p.parse.LoadCount(), 0);
    // The stronger check: a count that was taken and given back would also read zero above, but
    // would have left a status update behind.
    EXPECT_EQ(p.project.LoadStatusUpdates.load(), 0);
    EXPECT_EQ(p.project.DocumentCount(), 1u);
}

TEST(WorkspaceQueuesTest, TheParsedDocumentHoldsTheDecodedTextUnderTheFilesUri) {
    struct Case {
        std::u16string path;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {u"/w/bom.php", "\xEF\xBB\xBF<?php // \xC3\xA9", u"<?php // \u00E9"},     // the mark is dropped
        {u"/w/from.windows-1252.php", "<?php // caf\xE9", u"<?php // caf\u00E9"}, // the page the name gives
        {u"/w/from.cp1251.php", "<?php // \xC0\xE1", u"<?php // \u0410\u0431"},
        // Without a page in the name, bytes that are not UTF-8 are replaced.
        {u"/w/latin.php", "<?php // caf\xE9", u"<?php // caf\uFFFD"},
        // Characters the URI form escapes come back as the same identity.
        {u"/w/a%41 b#c.php", "<?php", u"<?php"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(quorvale::text::Utf16ToUtf8(c.path));
        Pipeline p;
        p.files.Files[c.path] = {c.bytes};
        // In "/w/a%41 b#c.php" the percent sign itself has to be escaped. Otherwise "%41" would
        // come back as "A", and the lookup in `Files`, which needs the exact path, would find
        // nothing.
        const ClientUri uri = ClientUri::FromLocalPath(c.path);
        p.read.Enqueue({true, uri});
        p.Run();
        ASSERT_EQ(p.project.Documents.size(), 1u);
        EXPECT_EQ(p.project.Documents[0].Text, c.text);
        EXPECT_EQ(p.project.Documents[0].Uri, uri.ToString());
        // Replacing undecodable bytes is not treated as a failure, so it logs nothing.
        EXPECT_TRUE(p.project.Lines.empty());
    }
}

TEST(WorkspaceQueuesTest, AFileAbove64MiBIsNotReadAndLosesItsNode) {
    // The limit is inclusive: 67,108,864 bytes are accepted and 67,108,865 are refused.
    constexpr int64_t max = ReadFileQueue::MaxFileSize;
    static_assert(max == 64 * 1024 * 1024);
    struct Case {
        const char* name;
        std::u16string path;
        // After the bytes come the size `FileSize` reports and the length `ReadFile` returns. A
        // huge file can so be played with five bytes of content.
        MemoryFileSystem::File file;
        // When false, `FileSize` answers -1, and the check can only be made on the length that the
        // read returns.
        bool knowsSizes;
        // Kept apart from `skipped` because a file may be opened and still refused, as
        // "/w/grown.php" is.
        bool readsIt;
        bool skipped;
    } cases[] = {
        {"above the limit", u"/w/big.php", {"<?php", max + 1}, true, false, true},
        {"an archive above it", u"/w/big.phar", {"bytes", max + 1}, true, false, true},
        {"exactly the limit", u"/w/edge.php", {"<?php", max}, true, true, false},
        // Without a size up front, the length read decides.
        {"read longer than the limit", u"/w/grown.php", {"<?php", {}, max + 1}, false, true, true},
        {"read at the limit", u"/w/fine.php", {"<?php", {}, {}}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipeline p;
        p.files.KnowsSizes = c.knowsSizes;
        p.files.Files[c.path] = c.file;
        p.Read(c.path);
        p.Run();
        const std::u16string uri = ClientUri::FromLocalPath(c.path).ToString();
        EXPECT_EQ(p.files.ReadCount(), c.readsIt ? 1u : 0u);
        EXPECT_EQ(p.project.Documents.size(), c.skipped ? 0u : 1u);
        // Holds for the archive case too: it is refused before it is opened, so no bytes reach the
        // project.
        EXPECT_TRUE(p.project.Archives.empty());
        if (c.skipped) {
            EXPECT_EQ(p.project.Removed, std::vector<std::u16string>{uri});
            // The skip is logged with `IsError` false, unlike a file that could not be read.
            EXPECT_EQ(p.project.Lines,
                      (std::vector<Line>{{false, u"File " + uri + u" is not read: it is larger than 64 MiB."}}));
        } else {
            EXPECT_TRUE(p.project.Removed.empty());
            EXPECT_TRUE(p.project.Lines.empty());
        }
        EXPECT_EQ(p.read.LoadCount(), 0);
        EXPECT_EQ(p.parse.LoadCount(), 0);
    }
}

TEST(WorkspaceQueuesTest, APhysicalFileAbove64MiBIsNotRead) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("qv-queues-" + std::to_string(::getpid()));
    fs::create_directories(root);
    const fs::path big = root / "big.php";
    // The stream is a temporary, closed at the end of this statement, so the five bytes are on
    // disk before the file is resized.
    std::ofstream(big, std::ios::binary) << "<?php";
    fs::resize_file(big, static_cast<std::uintmax_t>(ReadFileQueue::MaxFileSize) + 1); // sparse: nothing written
    PhysicalFileSystem physical;
    const std::u16string path = quorvale::text::Utf8ToUtf16(big.string());
    EXPECT_EQ(physical.FileSize(path), ReadFileQueue::MaxFileSize + 1);
    EXPECT_EQ(physical.FileSize(path + u".missing"), -1);
    EXPECT_EQ(physical.FileSize(quorvale::text::Utf8ToUtf16(root.string())), -1); // a folder

    RecordingPipeline project;
    ParseQueue parse(std::stop_token(), project, 1);
    ReadFileQueue read(std::stop_token(), physical, parse, project, 1);
    read.Enqueue({true, ClientUri::FromLocalPath(path)});
    read.NextAsync();
    // Refused by its size, the file never gets as far as the parse queue.
    EXPECT_EQ(parse.Count(), 0u);
    ASSERT_EQ(project.Lines.size(), 1u);
    // Only the fixed part of the message is compared, because the URI before it depends on the
    // temporary folder.
    EXPECT_NE(project.Lines[0].Text.find(u"is not read: it is larger than 64 MiB."), std::u16string::npos);
    fs::remove_all(root);
}

TEST(WorkspaceQueuesTest, AParseFailureIsLoggedAndTheBatchGoesOn) {
    RecordingPipeline project;
    ParseQueue parse(std::stop_token(), project, 1);
    const VersionStamp stamp = VersionStamp::Now(-1);
    // The text holds the marker on which the recording project throws, before it records a
    // document.
    parse.Enqueue({u"<?php " + project.FailParseOn, true, u"file:///w/bad.php", stamp});
    parse.Enqueue({u"<?php", true, u"file:///w/good.php", stamp});
    EXPECT_EQ(parse.LoadCount(), 2);
    parse.NextAsync();
    EXPECT_EQ(parse.LoadCount(), 0);
    // The failed item releases its count and asks for a status update just like the parsed one.
    EXPECT_EQ(project.LoadStatusUpdates.load(), 2);
    ASSERT_EQ(project.Documents.size(), 1u);
    EXPECT_EQ(project.Documents[0].Uri, u"file:///w/good.php");
    EXPECT_EQ(project.Documents[0].Stamp, stamp);
    // The message names the file but not the text of the exception.
    EXPECT_EQ(project.Lines,
              (std::vector<Line>{{true, u"File file:///w/bad.php could not be parsed due to exception."}}));
}

TEST(WorkspaceQueuesTest, TheAnalysisQueueAnalysesEveryNodeOfARange) {
    RecordingPipeline project;
    AnalysisQueue analysis(std::stop_token(), project, 1);
    struct Node final : IWorkspacePipeline::IFileInfo {
        quorvale::text::SharedString FilePath() const override { return {}; }
    };
    // The null in the middle is deliberate: it is counted and passed on like the other nodes, and
    // must not end the range early.
    const std::vector<AnalysisQueue::Item> nodes{std::make_shared<Node>(), nullptr, std::make_shared<Node>()};
    analysis.EnqueueRange(nodes);
    EXPECT_EQ(analysis.Pending().Count(), 3);
    analysis.NextAsync();
    // Compares pointers, so these have to be the very same nodes, in the order queued.
    EXPECT_EQ(project.Analysed, nodes);
    EXPECT_EQ(analysis.Pending().Count(), 0);
}

TEST(WorkspaceQueuesTest, DegreesOfParallelism) {
    RecordingPipeline project;
    MemoryFileSystem files;
    // The processors this process may run on, not the machine's: a server
    // pinned to a few cores starts no workers for the others.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A process id of 0 asks about the calling thread.
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    const int32_t processors = std::max(1, CPU_COUNT(&allowed));
    // On a process pinned to two processors this gives 8 readers, against 2 parsers and 2
    // analysers.
    EXPECT_EQ(ReadFileQueue::DefaultMaxDegreeOfParallellism, 4 * processors);
    {
        ParseQueue parse(std::stop_token(), project);
        ReadFileQueue read(std::stop_token(), files, parse, project);
        AnalysisQueue analysis(std::stop_token(), project);
        EXPECT_EQ(read.MaxDegreeOfParallelism(), 4 * processors);
        EXPECT_EQ(parse.MaxDegreeOfParallelism(), processors);
        EXPECT_EQ(analysis.MaxDegreeOfParallelism(), processors);
    }
    // The "parallelism" option sets all three.
    ParseQueue parse(std::stop_token(), project, 3);
    ReadFileQueue read(std::stop_token(), files, parse, project, 3);
    AnalysisQueue analysis(std::stop_token(), project, 3);
    EXPECT_EQ(read.MaxDegreeOfParallelism(), 3);
    EXPECT_EQ(parse.MaxDegreeOfParallelism(), 3);
    EXPECT_EQ(analysis.MaxDegreeOfParallelism(), 3);
}

TEST(WorkspaceQueuesTest, TheFolderWorkerQueuesEachFileAndEndsTheFolderOnce) {
    RecordingPipeline project;
    // The value -1 would show that the walk never ran.
    int countDuringWalk = -1;
    project.Walk = [&](std::u16string_view path, const std::function<void(std::u16string_view)>& action) {
        EXPECT_EQ(path, u"/w/src");
        countDuringWalk = project.Folders.Count();
        action(u"/w/src/a.php");
        action(u"/w/src/lib.phar");
    };
    // The counter goes from 1 here to 2 during the walk and to 0 after it, so the worker takes
    // down this count as well as its own.
    project.Folders.Increment(); // as the project does before starting the worker
    ProcessFolderWorker worker(project, ClientUri::FromLocalPath(u"/w/src"), true);
    EXPECT_FALSE(worker.NextAsync());
    EXPECT_TRUE(worker.WaitForWorkAsync(std::stop_token()));
    EXPECT_EQ(countDuringWalk, 2); // the walk itself counts while it runs
    EXPECT_EQ(project.Folders.Count(), 0);
    // Both kinds of file are passed on alike; telling texts from archives is left to the read
    // queue.
    EXPECT_EQ(project.Updated, (std::vector<std::pair<std::u16string, bool>>{{u"file:///w/src/a.php", true},
                                                                             {u"file:///w/src/lib.phar", true}}));
    EXPECT_EQ(project.WalkFlags, std::vector<bool>{true});
    // One status as the walk starts, one as its count comes down: the walk
    // may be the last part of the load to end.
    EXPECT_EQ(project.LoadStatusUpdates.load(), 2);
    EXPECT_TRUE(project.Lines.empty());
}

TEST(WorkspaceQueuesTest, TheFolderCounterComesDownOnceHoweverTheWalkEnds) {
    struct Case {
        const char* name;
        std::u16string folder;
        bool disposed;
        // Runs after the walk has already handed over one file, so the failure comes in the middle
        // of the walk.
        std::function<void()> fail;
        std::vector<Line> lines;
        std::vector<std::string> reported;
        int walks;
    } cases[] = {
        {"a failing walk",
         u"file:///w",
         false,
         [] { throw std::runtime_error("boom"); },
         {{true, u"boom at EnlistFiles std::runtime_error"}},
         {"boom"},
         1},
        {"a failure of no standard type",
         u"file:///w",
         false,
         [] { throw 42; },
         {{true, u"Unknown exception at EnlistFiles (not a std::exception)"}},
         {"Unknown exception"},
         1},
        {"a disposed project", u"file:///w", true, [] {}, {}, {}, 0},
        {"no local folder", u"https://example.org/w", false, [] {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPipeline project;
        // Set before the worker is stepped, so that the walk is never begun.
        project.Disposed = c.disposed;
        project.Walk = [&](std::u16string_view, const std::function<void(std::u16string_view)>& action) {
            action(u"/w/a.php");
            c.fail();
        };
        project.Folders.Increment();
        ProcessFolderWorker worker(project, ClientUri(c.folder), false);
        // Failures of the walk, even those that are no `std::exception`, are caught inside and do
        // not reach the caller.
        EXPECT_FALSE(worker.NextAsync());
        // In the last two cases no walk starts, yet the count made above must still come down, or
        // it would stay at 1 for good.
        EXPECT_EQ(project.Folders.Count(), 0);
        EXPECT_EQ(static_cast<int>(project.WalkFlags.size()), c.walks);
        EXPECT_EQ(project.Updated.size(), static_cast<std::size_t>(c.walks)); // files found before the failure stay
        EXPECT_EQ(project.Lines, c.lines);
        EXPECT_EQ(project.Reported, c.reported);
    }
}

TEST(WorkspaceQueuesTest, TheSimpleWorkerRunsItsFunctionOnce) {
    // Caught by hand rather than with `EXPECT_THROW` so that the parameter name can be checked.
    // The constructor itself refuses the empty function, before any step.
    try {
        SimpleWorker worker{std::function<void()>()};
        FAIL() << "an empty function was taken";
    } catch (const quorvale::ArgumentNullException& failure) {
        EXPECT_EQ(failure.ParamName(), "taskFunc");
    }
    int runs = 0;
    SimpleWorker worker([&] { ++runs; });
    EXPECT_TRUE(worker.WaitForWorkAsync(std::stop_token()));
    // The false result says there is no further round; the function has run within this call.
    EXPECT_FALSE(worker.NextAsync());
    EXPECT_EQ(runs, 1);
    // A failure reaches the loop, which faults the worker's handle with it.
    SimpleWorker failing([] { throw std::runtime_error("failed"); });
    EXPECT_THROW(failing.NextAsync(), std::runtime_error);
}

} // namespace

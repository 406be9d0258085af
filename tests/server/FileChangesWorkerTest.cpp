/*
 * Drives a queue of file system events with a recording host and, in most tests, a clock moved by
 * hand, so that delays are checked without sleeping. An event passes the worker's filter, is
 * raised to the host, and is then dropped, applied at once or queued. Queued events reach the host
 * through NextAsync once the queue has been quiet for the delay. One test uses the real clock and
 * a second thread to check that waiting ends early, and the last checks that disposal and the stop
 * token end the work.
 */
#include "server/workspace/FileChangesWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using quorvale::languageserver::protocol::FileChangeType;
using quorvale::languageserver::protocol::FileEvent;
using quorvale::php::languageserver::FileChangesWorker;
using quorvale::php::languageserver::IFileChangesHost;

// Keeps each kind of call in its own list, so a test can tell an event that was merely raised from
// one that was applied.
class RecordingHost final : public IFileChangesHost {
public:
    std::vector<std::u16string> Raised, Applied, Logged, EditorConfigs;
    bool TakenByComposer = false;

    // False tells the worker that the event has been dealt with and must go no further.
    bool RaiseFileEvent(const FileEvent& event, std::u16string_view) override {
        Raised.push_back(*event.Uri);
        return !TakenByComposer;
    }
    // Covers .inc alone, so the .php and .phar cases below show what the worker recognises without
    // the host's help.
    bool IsPhpFile(std::u16string_view uri) override { return uri.ends_with(u".inc"); }
    bool IsIgnoredFileName(std::u16string_view uri) override { return uri.ends_with(u"ignored.php"); }
    void InvalidateEditorConfigFile(std::u16string_view uri, bool created) override {
        EditorConfigs.push_back(std::u16string(uri) + (created ? u" created" : u" changed"));
    }
    void ProcessFileEvent(const FileEvent& event) override { Applied.push_back(*event.Uri); }
    void Log(int32_t, std::u16string_view text) override { Logged.emplace_back(text); }
};

FileEvent Event(std::u16string uri, FileChangeType type) {
    FileEvent event;
    event.Uri = std::move(uri);
    event.Type = type;
    return event;
}

/// A worker on a clock the test moves by hand.
struct Fixture {
    // The order of these members matters: the worker is built from the host and a clock that reads
    // `now`, so both must be declared before it.
    RecordingHost host;
    FileChangesWorker::Clock::time_point now = FileChangesWorker::Clock::now();
    // A default stop_token never asks for a stop. The clock holds `this`, so a fixture must stay
    // where it was built.
    FileChangesWorker worker{host, std::stop_token(), [this] { return now; }};
};

TEST(FileChangesWorkerTest, WhichEventsAreIgnoredAppliedAtOnceOrQueued) {
    // The last three fields say whether the host hears of the event, whether it is applied during
    // the enqueue, and whether it is left waiting.
    struct Case {
        std::u16string uri;
        FileChangeType type;
        bool raised, applied, queued;
    } cases[] = {
        {u"file:///w/LICENSE", FileChangeType::Changed, false, false, false},
        {u"file:///w/license", FileChangeType::Changed, true, false, true}, // extensionless: a folder
        {u"file:///w/.git/index", FileChangeType::Changed, false, false, false},
        {u"file:///w/a.php", FileChangeType::Deleted, true, true, false}, // deletions at once
        {u"file:///w/a.txt", FileChangeType::Deleted, true, true, false},
        {u"file:///w/a.PHP", FileChangeType::Created, true, false, true},
        {u"file:///w/a.inc", FileChangeType::Changed, true, false, true}, // a PHP file by association
        {u"file:///w/lib.Phar", FileChangeType::Changed, true, false, true},
        {u"file:///w/a.txt", FileChangeType::Changed, true, false, false},
        {u"file:///w/ignored.php", FileChangeType::Created, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.uri.begin(), c.uri.end()));
        // A new fixture per case means that the counts below can only be 0 or 1.
        Fixture f;
        f.worker.EnqueueFileEvent(Event(c.uri, c.type));
        EXPECT_EQ(f.host.Raised.size(), c.raised ? 1u : 0u);
        EXPECT_EQ(f.host.Applied.size(), c.applied ? 1u : 0u);
        EXPECT_EQ(f.worker.Count(), c.queued ? 1u : 0u);
    }
}

TEST(FileChangesWorkerTest, ComposerTakesEventsAndEditorConfigsAreAlwaysInvalidated) {
    Fixture f;
    f.host.TakenByComposer = true;
    // A deletion would otherwise be applied at once, so an empty list shows that the host's
    // refusal comes first.
    f.worker.EnqueueFileEvent(Event(u"file:///w/vendor/x/a.php", FileChangeType::Deleted));
    EXPECT_TRUE(f.host.Applied.empty());
    f.host.TakenByComposer = false;
    f.worker.EnqueueFileEvent(Event(u"file:///w/.editorconfig", FileChangeType::Created));
    // The host's flag tells only creation from the rest, so this deletion is recorded as
    // "changed".
    f.worker.EnqueueFileEvent(Event(u"file:///w/.editorconfig", FileChangeType::Deleted));
    EXPECT_EQ(f.host.EditorConfigs,
              (std::vector<std::u16string>{u"file:///w/.editorconfig created", u"file:///w/.editorconfig changed"}));
    EXPECT_EQ(f.worker.Count(), 0u); // neither a PHP file nor a folder
}

TEST(FileChangesWorkerTest, ABurstIsAppliedASecondAfterItsLastEventAtMost1023AStep) {
    Fixture f;
    for (int i = 0; i < 2000; ++i) {
        // The 2000 events share 26 names and still count as 2000 below, so repeated events for a
        // file are not merged.
        f.worker.EnqueueFileEvent(
            Event(u"file:///w/" + std::u16string(1, char16_t(u'a' + i % 26)) + u".php", FileChangeType::Changed));
        f.now += std::chrono::milliseconds(1);
    }
    // Due one second after the last event, not the first.
    f.now += std::chrono::milliseconds(998);
    // The last event came at 1999 ms and the clock now stands at 2998, one millisecond short.
    // NextAsync still returns true, which means that the worker goes on, not that something was
    // applied.
    EXPECT_TRUE(f.worker.NextAsync());
    EXPECT_TRUE(f.host.Applied.empty());
    f.now += std::chrono::milliseconds(1);
    EXPECT_TRUE(f.worker.NextAsync());
    EXPECT_EQ(f.host.Applied.size(), 1023u);
    // The remaining 977 follow without the clock moving: once a burst is due, its later steps do
    // not wait again. The log gives the number pending before each step, hence 2000 and then 977.
    EXPECT_TRUE(f.worker.NextAsync());
    EXPECT_EQ(f.host.Applied.size(), 2000u);
    EXPECT_EQ(f.host.Logged,
              (std::vector<std::u16string>{u"2000 file system change(s) ...", u"977 file system change(s) ..."}));

    // Eight events are applied without a log line.
    for (int i = 0; i < 8; ++i)
        f.worker.EnqueueFileEvent(Event(u"file:///w/b.php", FileChangeType::Created));
    // The clock stood still during these eight events, so moving it by exactly the delay is enough
    // to make them due.
    f.now += FileChangesWorker::Delay;
    EXPECT_TRUE(f.worker.NextAsync());
    EXPECT_EQ(f.host.Applied.size(), 2008u);
    EXPECT_EQ(f.host.Logged.size(), 2u);
}

TEST(FileChangesWorkerTest, AnIdleWaitEndsWithTheFirstEvent) {
    RecordingHost host;
    FileChangesWorker worker(host, std::stop_token());
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        // Set just before the wait, so the main thread can't tell whether the wait has begun, and
        // both orders have to work.
        waiting = true;
        EXPECT_TRUE(worker.WaitForWorkAsync(std::stop_token()));
    });
    // Waiting for the thread to run keeps its start-up time out of the measurement.
    while (!waiting)
        std::this_thread::yield();
    const auto start = FileChangesWorker::Clock::now();
    // Whether the event comes before or after the wait began, the wait ends
    // well before the idle three seconds.
    worker.EnqueueFileEvent(Event(u"file:///w/a.php", FileChangeType::Created));
    waiter.join();
    EXPECT_LT(FileChangesWorker::Clock::now() - start, FileChangesWorker::IdleWait);
}

TEST(FileChangesWorkerTest, DisposalAndTheEndOfTheLifetimeStopTheWorker) {
    Fixture f;
    f.worker.EnqueueFileEvent(Event(u"file:///w/a.php", FileChangeType::Changed));
    f.worker.Dispose();
    // The queued event is due by now, so only the disposal can keep it from being applied.
    f.now += FileChangesWorker::Delay;
    EXPECT_FALSE(f.worker.NextAsync());
    EXPECT_TRUE(f.host.Applied.empty()); // stops before the first event
    EXPECT_FALSE(f.worker.WaitForWorkAsync(std::stop_token()));

    RecordingHost host;
    std::stop_source lifetime;
    // NextAsync takes no token, so it can learn of the stop only from the one given here.
    FileChangesWorker ended(host, lifetime.get_token());
    lifetime.request_stop();
    EXPECT_FALSE(ended.NextAsync());
    EXPECT_FALSE(ended.WaitForWorkAsync(lifetime.get_token()));
}

} // namespace

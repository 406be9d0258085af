/*
 * Sorts incoming file events and applies the queued ones in batches from a worker loop.
 * EnqueueFileEvent filters an event and lets the host see it, then processes a deletion on the
 * calling thread or queues the rest and pushes the due time back. The loop alternates NextAsync,
 * which drains a batch once that time has come, with WaitForWorkAsync, which sleeps between steps.
 * The lock guards the deque, while the due time and the disposed flag are atomics.
 */
#include "server/workspace/FileChangesWorker.h"

#include "services/PathUtils2.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <string>

namespace quorvale::php::languageserver {

using quorvale::languageserver::protocol::FileChangeType;
using quorvale::languageserver::protocol::FileEvent;
using quorvale::languageserver::utils::PathUtils2;

namespace {

bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) noexcept {
    return text.size() >= suffix.size() &&
           quorvale::text::EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace

// now_ must stay declared before dueTime_, whose initializer calls it.
FileChangesWorker::FileChangesWorker(IFileChangesHost& host, std::stop_token lifetime,
                                     std::function<Clock::time_point()> now)
    : host_(host), lifetime_(std::move(lifetime)), now_(now ? std::move(now) : [] { return Clock::now(); }),
      dueTime_(now_()) {}

void FileChangesWorker::EnqueueFileEvent(const FileEvent& event) {
    const std::u16string_view uri = event.Uri ? std::u16string_view(*event.Uri) : std::u16string_view();
    if (PathUtils2::IsInDefaultIgnoredFolder(uri) || (uri.size() >= 8 && uri.substr(uri.size() - 8) == u"/LICENSE"))
        return;
    const std::u16string extension = PathUtils2::GetExtension(uri);
    // The host sees the event before any queueing; false ends its handling here, including the
    // editorconfig step below.
    if (!host_.RaiseFileEvent(event, extension))
        return;
    if (event.Type == FileChangeType::Deleted) {
        host_.ProcessFileEvent(event);
    } else if ((extension.empty() || quorvale::text::EqualsIgnoreAsciiCase(extension, u"php") || host_.IsPhpFile(uri) ||
                EndsWithIgnoreCase(uri, u".phar")) &&
               !host_.IsIgnoredFileName(uri)) {
        // Every event moves the due time, so a burst is applied after its last event.
        dueTime_.store(now_() + Delay, std::memory_order_release);
        {
            // The due time is stored before the event is pushed, so a step that counts this event
            // also sees its delay and does not apply it early.
            std::lock_guard lock(lock_);
            events_.push_back(event);
        }
        // An idle wait ends with the first event, so a burst is applied a
        // second after its last event rather than up to three.
        wake_.notify_all();
    }
    if (quorvale::text::EqualsIgnoreAsciiCase(extension, u"editorconfig"))
        host_.InvalidateEditorConfigFile(uri, event.Type == FileChangeType::Created);
}

std::size_t FileChangesWorker::Count() const {
    std::lock_guard lock(lock_);
    return events_.size();
}

bool FileChangesWorker::TryTake(FileEvent& event) {
    std::lock_guard lock(lock_);
    if (events_.empty())
        return false;
    event = std::move(events_.front());
    events_.pop_front();
    return true;
}

bool FileChangesWorker::NextAsync() {
    if (lifetime_.stop_requested())
        return false;
    const std::size_t queued = Count();
    // True without work keeps the loop alive; false is kept for the end of the worker.
    if (queued == 0 || now_() < DueTime())
        return !IsDisposed();
    if (queued > QuietEventCount) {
        const std::string count = std::to_string(queued);
        host_.Log(0, std::u16string(count.begin(), count.end()) + u" file system change(s) ...");
    }
    FileEvent event;
    // The lock is held only inside TryTake, so new events can be queued while the host works. With
    // 2500 due events and no new ones, three steps take 1023, 1023 and 454.
    for (std::size_t applied = 0; applied < MaxEventsPerStep && !IsDisposed() && TryTake(event); ++applied)
        host_.ProcessFileEvent(event);
    return !IsDisposed();
}

bool FileChangesWorker::WaitForWorkAsync(std::stop_token token) {
    if (lifetime_.stop_requested() || token.stop_requested())
        return false;
    std::unique_lock lock(lock_);
    const bool idle = events_.empty();
    const auto until = Clock::now() + (idle ? IdleWait : Delay);
    // With events already queued, a new one does not end the wait; only disposal, a stop or the
    // timeout does.
    wake_.wait_until(lock, token, until,
                     [&] { return IsDisposed() || lifetime_.stop_requested() || (idle && !events_.empty()); });
    return !IsDisposed();
}

void FileChangesWorker::Dispose() {
    {
        std::lock_guard lock(lock_);
        // Set under the lock so that a waiter cannot miss the notification between testing its
        // condition and falling asleep.
        disposed_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
}

} // namespace quorvale::php::languageserver

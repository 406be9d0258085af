// Applies the editor's watched-file events to the workspace: deletions at
// once, creations and changes of PHP files, archives and folders one second
// after the last event of a burst, at most 1023 per step.
#pragma once

#include "protocol/FileEvent.h"
#include "server/IDisposable.h"
#include "server/IWorker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string_view>

namespace quorvale::php::languageserver {

/// What the worker asks of the server and its workspace project.
class IFileChangesHost {
public:
    virtual ~IFileChangesHost() = default;
    /// Hands the event to the project of its uri (its composer collection,
    /// then the project's own file event). False when the composer
    /// collection took it, or the uri is composer's cache: nothing more
    /// happens with the event then.
    virtual bool RaiseFileEvent(const quorvale::languageserver::protocol::FileEvent& event,
                                std::u16string_view extension) = 0;
    virtual bool IsPhpFile(std::u16string_view uri) = 0;
    virtual bool IsIgnoredFileName(std::u16string_view uri) = 0;
    virtual void InvalidateEditorConfigFile(std::u16string_view uri, bool created) = 0;
    /// Applies one event: a PHP file or archive is re-read or removed, any
    /// other uri is taken for a folder.
    virtual void ProcessFileEvent(const quorvale::languageserver::protocol::FileEvent& event) = 0;
    /// A line of the log (0 information, 1 error).
    virtual void Log(int32_t level, std::u16string_view text) = 0;
};

/// Events arrive on the message loop; only the worker's own step takes them.
class FileChangesWorker final : public IWorker, public IDisposable {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t MaxEventsPerStep = 1023;
    /// More queued events than this are announced in the log.
    static constexpr std::size_t QuietEventCount = 8;
    /// How long after the last event of a burst the burst is applied.
    static constexpr std::chrono::milliseconds Delay{1000};
    static constexpr std::chrono::milliseconds IdleWait{3000};

    /// `now` is the clock the due time is kept on (a test's own clock).
    FileChangesWorker(IFileChangesHost& host, std::stop_token lifetime, std::function<Clock::time_point()> now = {});

    /// Skips uris in default-ignored folders and "/LICENSE" files; deletions
    /// are applied at once; creations and changes of PHP files, archives and
    /// extensionless uris (folders) are queued unless the name is ignored; an
    /// .editorconfig event always invalidates the conventions.
    void EnqueueFileEvent(const quorvale::languageserver::protocol::FileEvent& event);

    /// Applies queued events once the due time has come; false once disposed
    /// or when the lifetime ended.
    bool NextAsync() override;
    /// One second while events are queued; otherwise three seconds or until
    /// the next event arrives.
    bool WaitForWorkAsync(std::stop_token token) override;
    void Dispose() override;
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }
    std::size_t Count() const;
    Clock::time_point DueTime() const noexcept { return dueTime_.load(std::memory_order_acquire); }

private:
    bool TryTake(quorvale::languageserver::protocol::FileEvent& event);

    IFileChangesHost& host_;
    std::stop_token lifetime_;
    std::function<Clock::time_point()> now_;
    std::atomic<Clock::time_point> dueTime_;
    std::atomic<bool> disposed_{false};
    mutable std::mutex lock_;
    std::condition_variable_any wake_;
    std::deque<quorvale::languageserver::protocol::FileEvent> events_; // guarded by lock_
};

} // namespace quorvale::php::languageserver

/*
 * Runs each worker on a detached thread and reports its end, or its failure, through a shared
 * future. A count under a lock, shared with those threads, lets Dispose wait for them although
 * they cannot be joined.
 */
#include "app/WorkerFactory.h"

#include "app/WorkerFactoryExtensions.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

#include <thread>

namespace quorvale::php::languageserver {

std::shared_future<void> WorkerFactory::StartBackgroundWorker(std::shared_ptr<IWorker> worker, std::stop_token token) {
    if (!worker)
        throw ArgumentNullException("worker");
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> handle = done->get_future().share();
    if (token.stop_requested()) {
        done->set_exception(std::make_exception_ptr(quorvale::languageserver::jsonrpc::OperationCanceledException()));
        return handle;
    }
    {
        std::lock_guard lock(tracker_->Lock);
        // Counted before the thread starts, so that a Dispose right after this call cannot miss
        // the worker.
        ++tracker_->Running;
    }
    // A worker blocks in its waits, so it gets a thread of its own.
    try {
        // The thread captures the tracker's shared pointer instead of the factory, which may be
        // gone when the worker ends.
        std::thread([worker = std::move(worker), token, done, tracker = tracker_]() mutable {
            try {
                WorkerFactoryExtensions::RunAsync(*worker, token);
                // The future becomes ready before the count drops, so a caller woken by it may
                // still see this worker in Running.
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
            // What the worker holds goes before it counts as ended.
            worker.reset();
            std::lock_guard lock(tracker->Lock);
            if (--tracker->Running == 0)
                tracker->Ended.notify_all();
        }).detach();
    } catch (...) {
        // No thread exists to lower the count, so it is undone here; otherwise Dispose would wait
        // its full time for nothing.
        std::lock_guard lock(tracker_->Lock);
        --tracker_->Running;
        throw;
    }
    return handle;
}

void WorkerFactory::Dispose() {
    std::unique_lock lock(tracker_->Lock);
    // Returns at once when the count is already 0, and after the dispose wait even if workers
    // remain.
    tracker_->Ended.wait_for(lock, disposeWait_, [&] { return tracker_->Running == 0; });
}

int32_t WorkerFactory::Running() const {
    std::lock_guard lock(tracker_->Lock);
    return tracker_->Running;
}

} // namespace quorvale::php::languageserver

// A workspace queue whose items may belong to a folder load: it counts the
// queued and running ones for the load status.
#pragma once

#include "server/workspace/IWorkspacePipeline.h"
#include "server/workspace/QueueBase.h"

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <utility>

namespace quorvale::php::languageserver {

/// `T` has a `bool CountsForLoad`.
template <class T>
class LoadCountingQueue : public QueueBase<T> {
public:
    /// Queued or running items that count for the load status.
    int32_t LoadCount() const noexcept { return loadCount_.load(std::memory_order_acquire); }

protected:
    LoadCountingQueue(std::stop_token token, int32_t parallelism, IWorkspacePipeline& project)
        : QueueBase<T>(std::move(token), parallelism), project_(project) {}

    void OnEnqueue(const T& item) override {
        if (item.CountsForLoad)
            loadCount_.fetch_add(1, std::memory_order_acq_rel);
    }
    /// A load's items need no burst to gather: the walk that queues them
    /// goes on while the first ones run, and the editor waits for the load.
    bool StartsAtOnce() const override { return LoadCount() > 0; }
    /// The last step of every item's `Finally`: it leaves the load, and a
    /// load status is due.
    void EndLoadItem(const T& item) {
        if (!item.CountsForLoad)
            return;
        loadCount_.fetch_sub(1, std::memory_order_acq_rel);
        project_.ScheduleLoadStatusUpdate();
    }

    IWorkspacePipeline& project_;

private:
    std::atomic<int32_t> loadCount_{0};
};

} // namespace quorvale::php::languageserver

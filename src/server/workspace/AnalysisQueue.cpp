/*
 * Passes queued items to the pipeline for analysis and tells it when the queue runs idle.
 */
#include "server/workspace/AnalysisQueue.h"

#include <utility>

namespace quorvale::php::languageserver {

AnalysisQueue::AnalysisQueue(std::stop_token token, IWorkspacePipeline& project, int32_t parallelism)
    : QueueBase<Item>(std::move(token), parallelism), project_(project) {}

void AnalysisQueue::EnqueueAtOnce(Item item) {
    // Set before the item is queued, so a worker that takes the item can already see the flag.
    atOnce_.store(true, std::memory_order_release);
    Enqueue(std::move(item));
}

void AnalysisQueue::Invoke(Item& item) {
    project_.AnalyseNode(item);
}

void AnalysisQueue::OnIdle() {
    project_.AnalysesEnded();
}

bool AnalysisQueue::StartsAtOnce() const {
    // Reading also clears the flag, so several requests made before one read count as one.
    return atOnce_.exchange(false, std::memory_order_acq_rel);
}

} // namespace quorvale::php::languageserver

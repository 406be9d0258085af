#include "server/workspace/AnalysisQueue.h"

#include <utility>

namespace quorvale::php::languageserver {

AnalysisQueue::AnalysisQueue(std::stop_token token, IWorkspacePipeline& project, int32_t parallelism)
    : QueueBase<Item>(std::move(token), parallelism), project_(project) {}

void AnalysisQueue::Invoke(Item& item) {
    project_.AnalyseNode(item);
}

} // namespace quorvale::php::languageserver

// The last stage of the workspace pipeline: the analysis of a stored file
// node.
#pragma once

#include "server/workspace/IWorkspacePipeline.h"
#include "server/workspace/QueueBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>

namespace quorvale::php::languageserver {

class AnalysisQueue final : public QueueBase<std::shared_ptr<const IWorkspacePipeline::IFileInfo>> {
public:
    using Item = std::shared_ptr<const IWorkspacePipeline::IFileInfo>;

    /// `parallelism` above 0 is the degree; otherwise the processor count.
    /// The project must outlive the queue's loop.
    AnalysisQueue(std::stop_token token, IWorkspacePipeline& project, int32_t parallelism = 0);

    /// Queues a file someone waits for (an open document after an edit): the
    /// next turn starts without waiting for a burst to gather.
    void EnqueueAtOnce(Item item);
    /// Whether the next turn starts at once (asked once per turn: it forgets).
    bool StartsAtOnce() const override;

protected:
    void Invoke(Item& item) override;
    void OnIdle() override;

private:
    IWorkspacePipeline& project_;
    mutable std::atomic<bool> atOnce_{false};
};

} // namespace quorvale::php::languageserver

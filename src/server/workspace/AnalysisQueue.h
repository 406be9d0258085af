// The last stage of the workspace pipeline: the analysis of a stored file
// node.
#pragma once

#include "server/workspace/IWorkspacePipeline.h"
#include "server/workspace/QueueBase.h"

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

protected:
    void Invoke(Item& item) override;

private:
    IWorkspacePipeline& project_;
};

} // namespace quorvale::php::languageserver

// The second stage of the workspace pipeline: a file's decoded text becomes
// a document whose tree the project stores as the file's node.
#pragma once

#include "server/VersionStamp.h"
#include "server/workspace/IWorkspacePipeline.h"
#include "server/workspace/LoadCountingQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>

namespace quorvale::php::languageserver {

struct ParseQueueData {
    /// The decoded file text.
    std::u16string Text;
    /// The file belongs to a folder load and counts in the load status.
    bool CountsForLoad = false;
    /// The URI as the editor writes it (`ClientUri::ToUriString`).
    std::u16string Uri;
    VersionStamp Stamp;
};

class ParseQueue final : public LoadCountingQueue<ParseQueueData> {
public:
    using Data = ParseQueueData;

    /// `parallelism` above 0 is the degree; otherwise the processor count.
    /// The project must outlive the queue's loop.
    ParseQueue(std::stop_token token, IWorkspacePipeline& project, int32_t parallelism = 0);

protected:
    void Invoke(Data& item) override;
    void Finally(Data& item, bool success) override;
    /// A parse costs about its text's length.
    std::size_t Weight(const Data& item) const override { return item.Text.size(); }
};

} // namespace quorvale::php::languageserver

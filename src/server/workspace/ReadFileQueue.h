// The first stage of the workspace pipeline: a file is read from disk; its
// decoded text goes on to the parse queue, a phar archive becomes a project
// of its own.
#pragma once

#include "server/IFileSystem.h"
#include "server/workspace/IWorkspacePipeline.h"
#include "server/workspace/LoadCountingQueue.h"
#include "server/workspace/ParseQueue.h"
#include "support/ClientUri.h"
#include "text/Processors.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stop_token>
#include <thread>

namespace quorvale::php::languageserver {

struct ReadFileQueueData {
    /// The file belongs to a folder load and counts in the load status.
    bool CountsForLoad = false;
    quorvale::languageserver::textdocument::ClientUri Uri;
};

class ReadFileQueue final : public LoadCountingQueue<ReadFileQueueData> {
public:
    using Data = ReadFileQueueData;

    /// Reading mostly waits for the disk, so more reads than processors run.
    static inline const int32_t DefaultMaxDegreeOfParallellism =
        4 * text::ProcessorCount();
    /// Larger files are not read: generated dumps and data files of that size
    /// would hold the memory of a whole project without being code anyone edits.
    static constexpr int64_t MaxFileSize = int64_t{64} << 20;

    /// `parallelism` above 0 is the degree; otherwise
    /// `DefaultMaxDegreeOfParallellism`. The file system, the parse queue and
    /// the project must outlive the queue's loop.
    ReadFileQueue(std::stop_token token, IFileSystem& fs, ParseQueue& parseQueue, IWorkspacePipeline& project,
                  int32_t parallelism = 0);

protected:
    void Invoke(Data& item) override;
    void Finally(Data& item, bool success) override;

private:
    void SkipLargeFile(const Data& item);

    IFileSystem& fs_;
    ParseQueue& parseQueue_;
};

} // namespace quorvale::php::languageserver

// Walks one workspace folder once and queues each PHP file and archive found
// for reading, counted in the load status.
#pragma once

#include "server/IWorker.h"
#include "server/workspace/IWorkspacePipeline.h"
#include "support/ClientUri.h"

#include <stop_token>

namespace quorvale::php::languageserver {

/// The project increments its folder counter before it starts the worker;
/// the worker's only step decrements it exactly once, however the walk ends.
/// The project must outlive the worker's loop.
class ProcessFolderWorker final : public IWorker {
public:
    using ClientUri = quorvale::languageserver::textdocument::ClientUri;

    /// `flag` is handed on to the project's walk.
    ProcessFolderWorker(IWorkspacePipeline& project, ClientUri folder, bool flag);

    /// Walks the folder unless the project is disposed; answers false.
    bool NextAsync() override;
    bool WaitForWorkAsync(std::stop_token token) override;

    /// Queues every file of the walk as part of the load. A failure of the
    /// walk is logged and reported, never thrown; the folder counts as an
    /// enumeration under way while it runs.
    void EnlistFiles(const ClientUri& folder);

private:
    IWorkspacePipeline& project_;
    ClientUri folder_;
    bool flag_;
};

} // namespace quorvale::php::languageserver

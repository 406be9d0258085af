// The background run that turns the refactoring actions applicable in an
// open file into its hint diagnostics: 250 ms after an analysis, once, and
// only while the analysed text is still the document's current one.
#pragma once

#include "server/IWorker.h"
#include "server/IWorkerFactory.h"
#include "services/codeactions/HintsResolverTask.h"

#include <chrono>
#include <memory>

namespace quorvale::php::nodes::project {
class IFileInfo;
}

namespace quorvale::php::languageserver {

class PhpTextDocument;
class WorkspaceProject;

class HintsWorker final : public IWorker {
public:
    HintsWorker(quorvale::languageserver::codeactions::HintsResolverTask task,
                std::chrono::milliseconds delay = std::chrono::milliseconds(250));

    /// Starts a run for the analysed `node` of `document`'s project; nothing
    /// for a node that is not a parsed source file.
    static void Start(IWorkerFactory& factory, WorkspaceProject& project, std::shared_ptr<PhpTextDocument> document,
                      std::shared_ptr<const nodes::project::IFileInfo> node);

    /// The pause, then one run; false, so the loop ends after it.
    bool NextAsync() override;
    bool WaitForWorkAsync(std::stop_token) override { return true; }

private:
    quorvale::languageserver::codeactions::HintsResolverTask task_;
    std::chrono::milliseconds delay_;
};

} // namespace quorvale::php::languageserver

/*
 * Schedules one delayed hints run for an analysed file node. Start collects what the task needs,
 * wraps it in a staleness test and a publish callback, and gives the factory a new worker;
 * NextAsync then pauses, runs the task and ends the loop.
 */
#include "server/workspace/HintsWorker.h"

#include "nodes/GlobalCodeNode.h"
#include "server/ErrorBucket.h"
#include "server/FileErrors.h"
#include "server/WorkspaceProject.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"

#include <thread>

namespace quorvale::php::languageserver {

using quorvale::languageserver::codeactions::HintsResolverTask;

HintsWorker::HintsWorker(HintsResolverTask task, std::chrono::milliseconds delay)
    : task_(std::move(task)), delay_(delay) {}

void HintsWorker::Start(IWorkerFactory& factory, WorkspaceProject& project, std::shared_ptr<PhpTextDocument> document,
                        std::shared_ptr<const nodes::project::IFileInfo> node) {
    const PhpSourceUnit* unit = PhpSourceUnit::OfNode(node.get());
    auto file = std::dynamic_pointer_cast<const nodes::GlobalCodeNode>(node);
    std::shared_ptr<text::snapshot::ITextSnap> text = unit ? unit->TextSnapshot() : nullptr;
    if (!unit || !unit->HasTree() || !file || !document || !text)
        return;
    std::weak_ptr<PhpTextDocument> weak = document;
    // Compares snapshot pointers, not characters, so a replaced snapshot makes the run stale even
    // if the text is equal. The weak pointer keeps a pending run from holding the document alive.
    auto isStale = [weak, text] {
        std::shared_ptr<PhpTextDocument> open = weak.lock();
        return !open || open->IsDisposed() || open->ContentSnap() != text;
    };
    // Shares ownership with the node while pointing at its source unit, so the unit lives as long
    // as the callback.
    std::shared_ptr<const syntax::SourceUnit> shared(node, unit);
    // Held as a plain pointer, so the project must outlive the run.
    WorkspaceProject* owner = &project;
    auto publish = [owner, shared](std::shared_ptr<const HintsResolverTask::ErrorList> hints) {
        owner->Errors().UpdateErrors(std::move(hints), FileErrors::Hints, shared, true);
    };
    factory.StartBackgroundWorker(
        std::make_shared<HintsWorker>(
            HintsResolverTask(std::move(file), text->TextLength(), &project, std::move(isStale), std::move(publish))),
        std::stop_token{});
}

bool HintsWorker::NextAsync() {
    // The pause lets a burst of edits settle: only the last text's run is
    // still current when it ends.
    std::this_thread::sleep_for(delay_);
    task_.Run(std::stop_token{});
    return false;
}

} // namespace quorvale::php::languageserver

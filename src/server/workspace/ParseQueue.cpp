#include "server/workspace/ParseQueue.h"

#include "server/documents/PhpTextDocument.h"
#include "text/TextSnap.h"

#include <memory>
#include <utility>

namespace quorvale::php::languageserver {

ParseQueue::ParseQueue(std::stop_token token, IWorkspacePipeline& project, int32_t parallelism)
    : LoadCountingQueue<ParseQueueData>(std::move(token), parallelism, project) {}

void ParseQueue::Invoke(Data& item) {
    const syntax::LanguageFeatures features = project_.GuessLanguageFeatures(item.Text);
    // A file read from disk has no editor buffer owning its text.
    auto snapshot = std::make_shared<text::snapshot::TextSnap>(nullptr, std::move(item.Text), 0);
    auto document = std::make_shared<PhpTextDocument>(project_.Project(), IWorkspacePipeline::ClientUri(item.Uri),
                                                      std::move(snapshot), features, item.Stamp);
    project_.UpdateNode(document, u"ParseQueue");
}

void ParseQueue::Finally(Data& item, bool success) {
    // Each step runs even when the one before it fails.
    if (!success) {
        try {
            project_.Log(true, u"File " + item.Uri + u" could not be parsed due to exception.");
        } catch (...) {
        }
    }
    EndLoadItem(item);
}

} // namespace quorvale::php::languageserver

// An in-memory server with open PHP files for the tests of the per-type
// reference counters and the unused-member report, and worker factories
// that run a counter where the test wants it.
#pragma once

#include "ServerFixture.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "server/documents/PhpTextDocument.h"
#include "server/workspace/TypeMembersReferences.h"
#include "syntax/ast/Declarations.h"
#include "text/Utf.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvale::php::languageserver::testing {

/// Runs each worker's loop to its end on the caller's thread, and records
/// what it started.
class InlineWorkerFactory final : public IWorkerFactory {
public:
    bool Run = true;
    std::mutex Lock;
    std::vector<std::shared_ptr<IWorker>> Started;

    std::shared_future<void> StartBackgroundWorker(std::shared_ptr<IWorker> worker, std::stop_token token) override {
        {
            std::lock_guard lock(Lock);
            Started.push_back(worker);
        }
        if (Run)
            while (worker->NextAsync() && !token.stop_requested() && worker->WaitForWorkAsync(token)) {
            }
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    }
    std::size_t StartedCount() {
        std::lock_guard lock(Lock);
        return Started.size();
    }
};

/// A server whose workspace holds the given files, each opened in the editor.
struct OpenFiles {
    ServerFixture Server;

    struct File {
        std::string Uri;
        std::string Code;
    };

    OpenFiles(std::initializer_list<File> files) : OpenFiles(std::vector<File>(files)) {}
    /// `root` is the workspace folder's URI.
    explicit OpenFiles(const std::vector<File>& files, const std::string& root = "file:///w") {
        Server.Initialize(R"({"rootUri":")" + root + R"(","initializationOptions":{"php.version":"8.2"}})");
        for (const File& file : files)
            Server.Open(file.Uri, file.Code);
        Server.DrainQueues();
        for (const File& file : files)
            Document(file.Uri)->ParseDirty(u"test");
    }

    WorkspaceProject& Project() { return Server.server.RootProject(); }
    std::shared_ptr<PhpTextDocument> Document(const std::string& uri) {
        return std::dynamic_pointer_cast<PhpTextDocument>(
            Server.server.OpenedDocuments()[PhpTextDocument::ClientUri(text::Utf8ToUtf16(uri))]);
    }
    /// The document's current tree as a file node.
    std::shared_ptr<const nodes::GlobalCodeNode> Node(const std::string& uri) {
        auto unit = Document(uri)->CurrentUnit();
        return nodes::GlobalCodeNode::GetNode(std::static_pointer_cast<const syntax::CodeSourceUnit>(unit));
    }
    /// The first type the file declares under that name.
    const syntax::ast::TypeDecl* Type(const std::string& uri, const char16_t* name) {
        for (const syntax::ast::TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&Node(uri)->Root()))
            if (type->QualifiedName() == syntax::QualifiedName::Parse(name, true))
                return type;
        return nullptr;
    }
};

} // namespace quorvale::php::languageserver::testing

// "textDocument/completion" and "completionItem/resolve" (inline, on the
// loop thread, over the server's one completion context), and
// "quorvale/quillmindNamedPipe", which connects the AI completion engine.
#pragma once

#include "protocol/CompletionItem.h"
#include "protocol/CompletionList.h"
#include "protocol/CompletionParams.h"
#include "protocol/custom/QuillmindNamedPipeParams.h"
#include "services/NodeUtils.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvale::languageserver::ipc {
class PipeClientWithCallback;
class IQuillmindServer;
} // namespace quorvale::languageserver::ipc

namespace quorvale::php::languageserver {

class PhpCompletionContext;
class PhpLanguageServer;
class ServerOptions;

/// What the completion handlers keep between requests.
class CompletionState {
public:
    explicit CompletionState(const ServerOptions& options);
    ~CompletionState();
    CompletionState(const CompletionState&) = delete;
    CompletionState& operator=(const CompletionState&) = delete;

    /// Used by the loop thread alone.
    PhpCompletionContext& Context() noexcept { return *context_; }

    /// The engine, once a pipe named by the editor is connected; null before.
    std::shared_ptr<quorvale::languageserver::ipc::IQuillmindServer> Engine() const;
    /// Connects a client of the pipe `name` on the thread pool and keeps it
    /// once connected (a later connection replaces it). A name the pipe
    /// client refuses is logged through `log`.
    void Connect(const std::u16string& name, std::function<void(const std::exception&)> log);
    /// Ends every connection, made or in progress.
    void Dispose();

private:
    struct Connection;

    std::unique_ptr<PhpCompletionContext> context_;
    mutable std::mutex lock_;
    std::shared_ptr<Connection> connected_;
    std::vector<std::shared_ptr<Connection>> connecting_;
    /// Connections still starting on the pool, which refer to this state.
    int32_t pending_ = 0;
    std::condition_variable idle_;
    bool disposed_ = false;
};

class CompletionHandlers {
public:
    CompletionHandlers() = delete;

    static void Register(PhpLanguageServer& server);

    /// The whole list at the caret, never incomplete; empty for a template,
    /// a document that is not open or a caret that completes nothing.
    /// `target` fills the server's context from the recognised caret (the
    /// context itself, through the producers, when none is given).
    static quorvale::languageserver::protocol::CompletionList
    HandleCompletion(PhpLanguageServer& server, const quorvale::languageserver::protocol::CompletionParams& params,
                     quorvale::languageserver::utils::NodeUtils::ICompletionTarget* target = nullptr);
    /// Asks the engine for the text it expects at `position` of `uri` and
    /// pre-selects the item that starts most like it; the item's index, or
    /// -1. A failed call is handed to `log` and selects nothing.
    static int32_t PreSelect(quorvale::languageserver::ipc::IQuillmindServer& engine,
                             std::vector<quorvale::languageserver::protocol::CompletionItem>& items,
                             const std::u16string& uri, int32_t position,
                             const std::function<void(const std::exception&)>& log);
    /// The item with its documentation and import; none for an item
    /// without data in VS Code, else the item unchanged.
    static std::optional<quorvale::languageserver::protocol::CompletionItem>
    ProcessCompletionItemResolve(PhpLanguageServer& server,
                                 const quorvale::languageserver::protocol::CompletionItem& item);
    static void ProcessQuillmindNamedPipe(PhpLanguageServer& server,
                                          const protocol::custom::QuillmindNamedPipeParams& params);
};

} // namespace quorvale::php::languageserver

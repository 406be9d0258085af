// The language server that the process runs until the PHP server takes its
// place: it keeps that server's frame (method registration, settings,
// "initialize" with the announced capabilities, the registrations after
// "initialized", the worker step and a repeatable disposal) and answers the
// protocol's common methods.
#pragma once

#include "app/IDisposable.h"
#include "app/IWorker.h"
#include "app/ServerOptions.h"
#include "app/ServiceContainer.h"
#include "protocol/CommonLanguageServer.h"
#include "protocol/TextDocumentCollection.h"
#include "protocol/WorkspaceFolder.h"

#include <atomic>
#include <stop_token>
#include <vector>

namespace quorvale::php::languageserver {

class FrameLanguageServer final : public quorvale::languageserver::CommonLanguageServer,
                                  public IWorker,
                                  public IDisposable {
public:
    FrameLanguageServer(ServerOptions options, quorvale::languageserver::jsonrpc::MessageStreamReader* reader,
                        quorvale::languageserver::jsonrpc::MessageStreamWriter* writer, ServiceContainer& services);

    /// False once the lifetime is cancelled, the input has closed or the
    /// editor's process is gone; otherwise dispatches at most one message.
    bool NextAsync() override;
    /// Waits for a message or 2000 ms.
    bool WaitForWorkAsync(std::stop_token token) override;
    void Dispose() override;

    /// Dispatches one message and logs one whose method nobody handles.
    bool ProcessRequest(const quorvale::languageserver::jsonrpc::RpcRequest* request);

    /// The announced capabilities.
    static quorvale::languageserver::protocol::InitializeResult InitializationResponse();

    const std::vector<quorvale::languageserver::protocol::WorkspaceFolder>& WorkspaceFolders() const noexcept {
        return workspaceFolders_;
    }
    /// The documents the editor has open.
    quorvale::php::lsp::text::TextDocumentCollection& Documents() noexcept { return documents_; }

protected:
    void RegisterMethods() override;
    void OnInitialized(std::stop_token token) override;
    quorvale::languageserver::protocol::InitializeResult
    Initialize(const quorvale::languageserver::protocol::InitializeParams& params) override;

private:
    ServerOptions options_;
    ServiceContainer& services_;
    std::stop_source lifetime_;
    std::atomic<bool> disposed_{false};
    std::vector<quorvale::languageserver::protocol::WorkspaceFolder> workspaceFolders_;
    quorvale::php::lsp::text::TextDocumentCollection documents_;
};

} // namespace quorvale::php::languageserver

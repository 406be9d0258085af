// The PHP language server: the frame's server base with the PHP server's
// method table, settings, projects, open documents, diagnostics publishing
// and its own worker step. The program entry runs it on the main thread.
#pragma once

#include "protocol/CommonLanguageServer.h"
#include "protocol/DidChangeWatchedFilesParams.h"
#include "protocol/DidChangeWorkspaceFoldersParams.h"
#include "protocol/FoldingRange.h"
#include "protocol/FoldingRangeParams.h"
#include "protocol/ITextDocumentFactory.h"
#include "protocol/PublishDiagnosticsParams.h"
#include "protocol/TextDocumentCollection.h"
#include "protocol/TextDocumentIdentifier.h"
#include "protocol/TextEdit.h"
#include "protocol/custom/DidReadFileParams.h"
#include "server/HeapTrimSchedule.h"
#include "server/IDisposable.h"
#include "server/IWorker.h"
#include "server/IWorkspaceHost.h"
#include "server/PeriodicWorker.h"
#include "server/PhpEnvironment.h"
#include "server/ServerOptions.h"
#include "server/ServiceContainer.h"
#include "server/WorkspaceProject.h"
#include "server/commands/CommandHandler.h"
#include "server/workspace/FileChangesWorker.h"
#include "services/ExcludeCollection.h"
#include "services/WorkspaceSymbolIndex.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace quorvale::php::languageserver {

class CompletionState;
class DirtyDocumentsSet;
class ICodeLensProvider;
class PhpTextDocument;

class PhpLanguageServer final : public quorvale::languageserver::CommonLanguageServer,
                                public IWorker,
                                public IDisposable,
                                public IWorkspaceHost,
                                public IFileChangesHost,
                                public quorvale::php::lsp::text::ITextDocumentFactory {
public:
    using MessageStreamReader = quorvale::languageserver::jsonrpc::MessageStreamReader;
    using MessageStreamWriter = quorvale::languageserver::jsonrpc::MessageStreamWriter;
    using RpcRequest = quorvale::languageserver::jsonrpc::RpcRequest;
    using TextDocument = quorvale::languageserver::textdocument::TextDocument;
    using PublishDiagnosticsParams = quorvale::languageserver::protocol::PublishDiagnosticsParams;

    /// The services must hold an IWorkerFactory (else InvalidOperationException
    /// "... cannot be resolved."); they must outlive the server.
    PhpLanguageServer(ServerOptions options, MessageStreamReader* reader, MessageStreamWriter* writer,
                      const ServiceContainer& services);
    ~PhpLanguageServer() override;

    // The worker step: publishes pending diagnostics of open files and
    // dispatches at most one message; false once the server is done.
    bool NextAsync() override;
    /// Waits for a message or 2000 ms; false once the lifetime has ended.
    bool WaitForWorkAsync(std::stop_token token) override;
    void PollAsync();
    /// The periodic worker's action.
    void PeriodicStep();
    /// "shutdown" and "exit"; repeatable.
    void Dispose() override;
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }

    /// Dispatches one message; one that nobody handles is logged. Always true.
    bool ProcessRequest(const RpcRequest* request);

    quorvale::languageserver::protocol::InitializeResult
    InitializationResponse(const quorvale::languageserver::protocol::InitializeParams& params) const;

    // IWorkspaceHost
    WorkspaceProject& RootProject() override { return *workspace_; }
    std::shared_ptr<WorkspaceProject> RootProjectShared() const { return workspace_; }
    quorvale::php::lsp::text::TextDocumentCollection& OpenedDocuments() override { return documents_; }
    ServerOptions& Options() override { return options_; }
    std::shared_ptr<const PhpEnvironment> Environment() const override;
    bool IsSearchExclude(std::u16string_view uri) override;
    bool TryGetCodeSummary(std::u16string_view uri, std::u16string_view code,
                           std::optional<std::u16string>& summary) override;
    void Log(int32_t level, std::u16string_view text) override;
    void ReportException(const std::exception& failure) override { ReportException(failure, std::nullopt); }
    void RequestPeriodicStep() override;
    void RequestInlayHintRefresh() override;
    void RequestCodeLensRefresh() override;

    // IFileChangesHost: the watched-file events of the editor.
    bool RaiseFileEvent(const quorvale::languageserver::protocol::FileEvent& event,
                        std::u16string_view extension) override;
    bool IsPhpFile(std::u16string_view uri) override;
    bool IsIgnoredFileName(std::u16string_view uri) override;
    void InvalidateEditorConfigFile(std::u16string_view uri, bool created) override;
    void ProcessFileEvent(const quorvale::languageserver::protocol::FileEvent& event) override;
    /// Re-reads a changed PHP file or archive from disk unless the editor
    /// has it open (`force`: also then, as when it is closed).
    void ProcessDocumentChange(WorkspaceProject& project, std::u16string_view uri, bool force);
    /// "workspace/didChangeWatchedFiles".
    void ProcessFileSystemChanges(const quorvale::languageserver::protocol::DidChangeWatchedFilesParams& params);
    /// "quorvale/didReadFile": texts the editor read itself, parsed without the disk.
    void ProcessDocumentContent(const quorvale::languageserver::protocol::custom::DidReadFileParams& params);
    /// "quorvale/pharContent": the text of an archive entry.
    std::u16string ProcessGetPharContent(const quorvale::languageserver::protocol::TextDocumentIdentifier& document);
    FileChangesWorker& FileChanges() noexcept { return *fileChanges_; }

    // ITextDocumentFactory
    std::shared_ptr<TextDocument> Create(const quorvale::languageserver::protocol::TextDocumentItem& item) override;

    /// The project of a document: the miscellaneous one for manual and
    /// virtual documents, the include-path one for files under an include
    /// path and no workspace folder, else the workspace project.
    WorkspaceProject& EnsureProject(std::u16string_view path);
    WorkspaceProject& TempProject();
    /// The miscellaneous project, or null before its first use.
    WorkspaceProject* TempProjectIfCreated() const noexcept { return temp_.load(std::memory_order_acquire); }
    WorkspaceProject& IncludePathProject() noexcept { return *includePath_; }
    /// The open PHP document of the URI, or null.
    std::shared_ptr<PhpTextDocument> GetOpenedDocument(std::u16string_view uri) const;

    // Diagnostics publishing.
    bool SendErrors(WorkspaceProject& project, int maximum, bool priority);
    void SendErrors(WorkspaceProject& project, const std::vector<FileErrors>& files);
    std::vector<PublishDiagnosticsParams> GetDiagnostics(WorkspaceProject& project,
                                                         const std::vector<FileErrors>& files) const;
    void OnSendDiagnostics();

    // Document and workspace events.
    void ProcessDocumentOpen(const std::shared_ptr<TextDocument>& document);
    void ProcessDocumentClose(const std::shared_ptr<TextDocument>& document);
    void ProcessDocumentChanges(const std::shared_ptr<TextDocument>& document,
                                const std::shared_ptr<text::snapshot::ITextSnap>& oldSnapshot,
                                const std::shared_ptr<text::snapshot::ITextSnap>& newSnapshot);
    /// The editor's reaction to a few typed characters: a "$" where a
    /// variable name may follow, or a letter in a doc-comment type, asks the
    /// editor for suggestions; the "*" that completes "/**" on a line of its
    /// own sends the generated doc block.
    void OnTypeChange(WorkspaceProject& project, PhpTextDocument& document, const text::snapshot::ITextSnap& snapshot,
                      std::u16string_view text, int32_t offset);
    /// A letter (or a backslash) that starts a word in the type of a doc-comment
    /// tag asks the editor for suggestions.
    void SuggestInDocCommentType(PhpTextDocument& document, const text::snapshot::ITextSnap& snapshot, char16_t typed,
                                 int32_t offset);
    /// The doc block for the declaration below the line of `offset`, when
    /// that line is "/**" or "/** */"; none otherwise.
    std::optional<quorvale::languageserver::protocol::TextEdit>
    TryCreateDocBlockSnippet(WorkspaceProject& project, PhpTextDocument& document,
                             const text::snapshot::ITextSnap& snapshot, int32_t offset);
    void ProcessDocument(TextDocument& document);
    void ProcessWorkspaceChangeFolders(const quorvale::languageserver::protocol::WorkspaceFoldersChangeEvent& event);

    /// The folding ranges of an open document (none for another).
    std::vector<protocol::FoldingRange> ProcessFoldingRange(const protocol::FoldingRangeParams& params);

    // Settings the server keeps itself.
    void UpdatePhpEnvironment(std::shared_ptr<const PhpEnvironment> environment);
    void ProcessPhpVersion(const std::optional<std::u16string>& text);
    void ProcessProblemsScope(const std::optional<std::u16string>& text);
    void ProcessIncludePath(const quorvale::languageserver::jsonrpc::RawJson& value);
    void ProcessFilesAssociationOption(const quorvale::languageserver::jsonrpc::RawJson& value);
    /// "search.exclude": the globs whose value is true; then the editor is
    /// asked to refresh code lenses, whose reference counts skip those files.
    void ProcessSearchExcludeOption(const quorvale::languageserver::jsonrpc::RawJson& value);
    /// "files.exclude": the globs whose value is true become the workspace
    /// project's excludes, applied on the thread pool; not waited for.
    void ProcessFilesExcludeOption(const quorvale::languageserver::jsonrpc::RawJson& value);
    /// "php.problems.exclude": the workspace's problem selectors. A value
    /// that is neither null nor an object fails, after the old selectors
    /// were cleared.
    void ProcessProblemsExcludeOption(const quorvale::languageserver::jsonrpc::RawJson& value);
    /// A problem as the user names it: "PHP0406", "php406" and "406" give
    /// the convention name of code 406; any other text stays, trimmed.
    static std::u16string StringToConventionName(std::u16string_view text);
    void ProcessCompletionParentheses(const std::optional<std::u16string>& text);
    void ProcessCompletionShowDeprecated(const quorvale::languageserver::jsonrpc::RawJson& value);
    void ProcessPhpDocColorMode(const std::optional<std::u16string>& text);
    void ProcessCodeLensEnable(bool enabled);
    bool CodeLensEnabled() const noexcept { return codeLensEnabled_.load(std::memory_order_acquire); }
    /// The lens provider of the current setting: the empty one while lenses
    /// are off (the switch is the one atomic flag).
    const ICodeLensProvider& CodeLenses() const noexcept;
    /// The workspace commands by name.
    const CommandTable& Commands() const noexcept { return *commands_; }
    /// "workspace/executeCommand": the handler's result; null for a name
    /// outside the table or a command whose handler does not exist yet.
    CommandHandler::AnyValue ExecuteCommand(const std::optional<std::u16string>& command,
                                            const CommandHandler::Arguments& arguments);
    /// The factory the server's workers start through.
    IWorkerFactory& WorkerFactory();
    /// The inlay-hint flag word of the settings, read under their lock.
    int32_t InlayHintFlags() const;
    /// The names "workspace/symbol" matches, kept between requests; loop thread only.
    quorvale::languageserver::utils::WorkspaceSymbolIndex& SymbolIndex() noexcept { return symbolIndex_; }
    bool LinkedEditingVariables() const noexcept { return linkedEditingVariables_.load(std::memory_order_acquire); }
    PeriodicWorker& Periodic() noexcept { return *periodic_; }
    /// The completion handlers' state (the completion context, the AI engine).
    CompletionState& Completion() noexcept { return *completion_; }
    /// The services looked up by type (the Blade feature among them).
    const ServiceContainer& Services() const noexcept { return services_; }
    DirtyDocumentsSet& DirtyDocuments() noexcept { return *dirtyDocuments_; }

protected:
    void RegisterMethods() override;
    std::vector<quorvale::languageserver::OptionDescriptor> GetOptions() override;
    void OnInitialized(std::stop_token token) override;
    quorvale::languageserver::protocol::InitializeResult
    Initialize(const quorvale::languageserver::protocol::InitializeParams& params) override;

private:
    void RegisterPhpLanguageServerMethods();
    void RegisterWorkspaceMethods();
    std::shared_ptr<WorkspaceProject> MakeProject(std::u16string name,
                                                  std::vector<std::shared_ptr<WorkspaceProject>> references,
                                                  int32_t scope, bool composerNodes);
    void Project_EnvironmentChanged();
    /// Sets one inlay-hint flag and asks the editor to refresh its hints when
    /// the flags changed.
    void SetInlayFlags(int32_t mask, bool on);
    /// Whether a project holds changed diagnostics of open files.
    bool HasOpenFileErrorsToSend() const;
    void ReportException(const std::exception& failure, std::optional<std::u16string> data);

    std::stop_source lifetime_;
    std::unique_ptr<DirtyDocumentsSet> dirtyDocuments_;
    mutable std::mutex environmentLock_;
    std::shared_ptr<const PhpEnvironment> environment_;
    ServerOptions options_;
    ServiceContainer services_;
    quorvale::php::lsp::text::TextDocumentCollection documents_;
    std::shared_ptr<WorkspaceProject> includePath_;
    std::shared_ptr<WorkspaceProject> workspace_;
    std::mutex tempLock_;
    std::shared_ptr<WorkspaceProject> tempOwner_;
    std::atomic<WorkspaceProject*> temp_{nullptr};
    std::shared_ptr<PeriodicWorker> periodic_;
    std::shared_future<void> periodicDone_;
    HeapTrimSchedule heapTrim_; // the periodic step's own
    std::shared_ptr<FileChangesWorker> fileChanges_;
    std::shared_future<void> fileChangesDone_;
    std::atomic<bool> disposed_{false};
    std::atomic<bool> initialized_{false};
    std::atomic<bool> codeLensConfigured_{false};
    std::atomic<bool> codeLensEnabled_{false};
    std::atomic<bool> linkedEditingVariables_{false};
    mutable std::mutex inlayLock_;
    // "search.exclude", relative to the workspace folders.
    quorvale::php::languageserver::utils::ExcludeCollection searchExclude_;
    quorvale::languageserver::utils::WorkspaceSymbolIndex symbolIndex_;
    std::unique_ptr<CommandTable> commands_;
    std::unique_ptr<ICodeLensProvider> codeLens_;
    std::unique_ptr<ICodeLensProvider> noCodeLens_;
    // Last: it ends its engine connections before the rest goes.
    std::shared_ptr<CompletionState> completion_;
};

} // namespace quorvale::php::languageserver

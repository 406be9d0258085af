/*
 * Ties the projects, the open documents and the protocol handlers into one running PHP server.
 * NextAsync takes requests one at a time, with WaitForWorkAsync as the pause between steps, while
 * a background worker runs PeriodicStep for delayed parsing, diagnostics and memory release. Both
 * paths publish diagnostics from the same projects. EnsureProject picks the project for a path,
 * and the miscellaneous project is made only when first needed. Construction builds the projects
 * before it starts the threads that use them, and destruction waits for those threads before the
 * documents are disposed.
 */
#include "server/PhpLanguageServer.h"

#include "flow/FlowAnalysis.h"
#include "library/SemanticModelHooks.h"
#include "project/packages/ComposerJobs.h"
#include "protocol/DidChangeWatchedFilesRegistrationOptions.h"
#include "protocol/InlayHint.h"
#include "protocol/LanguageServerExtensions.h"
#include "protocol/RpcContext.h"
#include "protocol/custom/QuorvaleNotifications.h"
#include "server/BladeDirectivesStandIn.h"
#include "server/CodeActionHandlers.h"
#include "server/CodeLensProvider.h"
#include "server/CodeSenseHandlers.h"
#include "server/CommandHandlers.h"
#include "server/CompletionHandlers.h"
#include "server/FormattingHandlers.h"
#include "server/IFileSystem.h"
#include "server/IWorkerFactory.h"
#include "server/NavigationHandlers.h"
#include "server/ReferencesHandlers.h"
#include "server/RenameHandlers.h"
#include "server/SemanticTokensHandlers.h"
#include "server/ServerRequestsHandlers.h"
#include "server/ServiceProviderExtensions.h"
#include "server/SignatureHelpHandlers.h"
#include "server/commands/PeekCodeLensNodesCommand.h"
#include "server/documents/DirtyDocumentsSet.h"
#include "server/documents/PhpTextDocument.h"
#include "server/manual/ManualHandlers.h"
#include "server/manual/PhpManualCollection.h"
#include "server/workspace/FileChangesWorker.h"
#include "services/BladeFeature.h"
#include "services/PathUtils2.h"
#include "services/SemanticTokensProvider.h"
#include "text/Utf.h"

#include <malloc.h>

namespace quorvale::php::languageserver {
namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::MessageType;
using lsp::jsonrpc::MethodDescriptor;
using lsp::jsonrpc::RawJson;
using lsp::protocol::InitializeParams;
using lsp::protocol::InitializeResult;
using lsp::protocol::ServerCapabilities;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

// The server is not owned by the container: its entries alias nothing.
template <class T>
std::shared_ptr<T> Unowned(T* instance) {
    // An aliasing pointer over an empty owner has no control block: its use count is 0 and
    // dropping the last copy deletes nothing. It does not keep the server alive either, so no copy
    // may be used after the server is gone.
    return std::shared_ptr<T>(std::shared_ptr<void>(), instance);
}

} // namespace

PhpLanguageServer::PhpLanguageServer(ServerOptions options, MessageStreamReader* reader, MessageStreamWriter* writer,
                                     const ServiceContainer& services)
    : CommonLanguageServer(reader, writer), dirtyDocuments_(std::make_unique<DirtyDocumentsSet>()),
      environment_(PhpEnvironment::Initial()), options_(std::move(options)), services_(&services), documents_(this) {
    // Enum members and trait methods under their visible names are library
    // nodes; the semantic model reaches them through these hooks.
    quorvale::php::library::InstallSemanticModelHooks();
    // Routines are analysed on demand by the flow area.
    quorvale::php::controlflow::analysis::FlowAnalysis::Install();
    completion_ = std::make_shared<CompletionState>(options_);
    // The table has to exist before the code lens provider, whose peek commands are looked up in
    // it, and before Initialize, which advertises its names.
    commands_ = std::make_unique<CommandTable>(CommandHandler::CollectCommands());
    {
        auto peek = [this](std::u16string_view name) {
            // The cast yields null when the entry under that name is not a
            // PeekCodeLensNodesCommand, so a name and its class have to stay in step.
            return std::dynamic_pointer_cast<PeekCodeLensNodesCommand>(commands_->Shared(name));
        };
        codeLens_ = std::make_unique<CodeLensProvider>(
            CodeLensProvider::Handlers{peek(PeekReferencesCommand::Name), peek(PeekBaseImplementationCommand::Name),
                                       peek(PeekImplementationsCommand::Name), peek(PeekTraitUsesCommand::Name)});
        noCodeLens_ = std::make_unique<EmptyCodeLensProvider>();
    }
    // Registration only binds handlers to the server; it uses nothing below.
    RegisterMethods();
    // The server adds itself to its own container, which is layered over the one passed in; code
    // that is handed this container can reach the server through either interface.
    services_.AddService<lsp::jsonrpc::ILanguageServer>(Unowned<lsp::jsonrpc::ILanguageServer>(this));
    services_.AddService<IWorkspaceHost>(Unowned<IWorkspaceHost>(this));
    services_.AddService<lsp::utils::BladeFeature>(std::make_shared<lsp::utils::BladeFeature>(
        std::vector<std::shared_ptr<const lsp::utils::IBladeDirectivesProvider>>{MakeBladeDirectivesStandIn()}));
    IWorkerFactory& workers = ServiceProviderExtensions::GetServiceOrThrow<IWorkerFactory>(&services_);
    // The result is dropped on purpose: the call is made for its exception, so that a missing file
    // system stops construction here, before any project or thread exists.
    ServiceProviderExtensions::GetServiceOrThrow<IFileSystem>(&services_);
    documents_.HookRPC(*this);
    // The include path comes first because the workspace takes it as a reference. Both calls read
    // the environment and the options, which the initializer list has already set.
    includePath_ = MakeProject(u"include_path", {}, 1, true);
    workspace_ = MakeProject(u"workspace", {includePath_}, 1, options_.ComposerNodes);
    workspace_->EnvironmentChanged().Add([this](const auto&) { Project_EnvironmentChanged(); });
    documents_.DocumentOpened.Add([this](auto&, const auto& e) { ProcessDocumentOpen(e.Document()); });
    documents_.DocumentClosed.Add([this](auto&, const auto& e) { ProcessDocumentClose(e.Document()); });
    documents_.DocumentChanged.Add(
        [this](auto&, const auto& e) { ProcessDocumentChanges(e.Document(), e.OldSnapshot(), e.NewSnapshot()); });
    // The workers start last: PeriodicStep uses both projects without a null check, so they must
    // be in place before its thread can run.
    periodic_ = std::make_shared<PeriodicWorker>(std::chrono::milliseconds(1000), [this] { PeriodicStep(); });
    periodicDone_ = workers.StartBackgroundWorker(periodic_, lifetime_.get_token());
    fileChanges_ = std::make_shared<FileChangesWorker>(*this, lifetime_.get_token());
    fileChangesDone_ = workers.StartBackgroundWorker(fileChanges_, lifetime_.get_token());
}

// Dispose asks the work to stop, but the two worker futures are what tell that the threads have
// left the server's code. Only then are the documents disposed, since a periodic step may still be
// parsing one of them until its future is ready.
PhpLanguageServer::~PhpLanguageServer() {
    Dispose();
    // The periodic step uses the server: its thread must be done first.
    if (periodicDone_.valid())
        periodicDone_.wait();
    if (fileChangesDone_.valid())
        fileChangesDone_.wait();
    documents_.Dispose();
}

std::shared_ptr<WorkspaceProject>
PhpLanguageServer::MakeProject(std::u16string name, std::vector<std::shared_ptr<WorkspaceProject>> references,
                               int32_t scope, bool composerNodes) {
    // Each project shares the server's stop token, so one request_stop reaches all of them. An
    // unset Parallelism is passed on as 0.
    auto project = std::make_shared<WorkspaceProject>(
        std::move(name), *this, std::move(references), lifetime_.get_token(),
        ServiceProviderExtensions::GetServiceOrThrow<IWorkerFactory>(&services_),
        ServiceProviderExtensions::GetServiceOrThrow<IFileSystem>(&services_), options_.Parallelism.value_or(0));
    project->SetProblemsAnalysisScope(scope);
    project->SetEnableComposerNodes(composerNodes);
    // The environment is set before the project is handed out, so no caller meets a project
    // without one.
    project->SetEnvironment(Environment());
    return project;
}

void PhpLanguageServer::RegisterMethods() {
    RegisterPhpLanguageServerMethods();
    RegisterCommonLanguageServerMethods();
}

void PhpLanguageServer::RegisterPhpLanguageServerMethods() {
    using lsp::protocol::InlayHint;
    AddMethod(MethodDescriptor::CreateNotificationHandler<Read, RawJson>(
        *this, u"workspace/diagnostics/refresh", [this](const RawJson&, std::stop_token) { OnSendDiagnostics(); }));
    AddMethod(
        MethodDescriptor::CreateThreadPoolRequestHandler<Read, Write, RawJson, std::vector<PublishDiagnosticsParams>>(
            *this, u"workspace/diagnostics", [this](const RawJson&, std::stop_token token) {
                // The answer covers the whole workspace: it waits for the
                // load and the analyses queued meanwhile.
                std::shared_future<void> analysed = workspace_->AnalysisCompletedTask();
                // Waiting in slices of 100 ms lets the handler notice a cancelled request or a
                // shutdown; one plain wait would block until the analysis ended. When it leaves
                // the loop early it still answers, with the errors known at that moment.
                while (!token.stop_requested() && !lifetime_.stop_requested() &&
                       analysed.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                }
                return GetDiagnostics(*workspace_, workspace_->Errors().AllErrors());
            }));
    // The hint goes back unchanged: resolving adds nothing to what the client already holds.
    AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, InlayHint, InlayHint>(
        *this, u"inlayHint/resolve", [](const InlayHint& hint, std::stop_token) { return hint; }));
    AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, protocol::FoldingRangeParams,
                                                     std::vector<protocol::FoldingRange>>(
        *this, u"textDocument/foldingRange",
        [this](const protocol::FoldingRangeParams& params, std::stop_token) { return ProcessFoldingRange(params); }));
    AddMethod(MethodDescriptor::CreateNotificationHandler<Read, lsp::protocol::DidChangeWorkspaceFoldersParams>(
        *this, u"workspace/didChangeWorkspaceFolders",
        [this](const lsp::protocol::DidChangeWorkspaceFoldersParams& params, std::stop_token) {
            ProcessWorkspaceChangeFolders(params.Effective());
        }));
    // Each handler group adds its own methods to this server through the reference. A new group
    // needs a Register call here, or its methods stay unknown to the dispatcher.
    FormattingHandlers::Register(*this);
    NavigationHandlers::Register(*this);
    SignatureHelpHandlers::Register(*this);
    CodeSenseHandlers::Register(*this);
    CodeActionHandlers::Register(*this);
    CompletionHandlers::Register(*this);
    RenameHandlers::Register(*this);
    ManualHandlers::Register(*this);
    ServerRequestsHandlers::Register(*this);
    SemanticTokensHandlers::Register(*this);
    ReferencesHandlers::Register(*this);
    CommandHandlers::Register(*this);
    RegisterWorkspaceMethods();
}

// The result is true in both cases, so a caller cannot tell from it whether a handler was found;
// an unhandled request shows only as a log line. The method name is optional and is logged as
// absent when the request has none.
bool PhpLanguageServer::ProcessRequest(const RpcRequest* request) {
    if (!CommonLanguageServer::ProcessRequest(request)) {
        lsp::helpers::LogInterpolatedStringHandler line(32);
        line.AppendLiteral(u"Request '");
        line.AppendFormatted(request->Method ? std::optional<std::u16string_view>(*request->Method) : std::nullopt);
        line.AppendLiteral(u"' was not handled.");
        lsp::helpers::LanguageServerExtensions::Trace(*this, line, MessageType::Log);
    }
    return true;
}

bool PhpLanguageServer::NextAsync() {
    // These conditions are the only ones that end the message loop. A failed step is reported
    // below and still returns true.
    if (lifetime_.stop_requested() || RequestReader().IsDisposed() || ClientProcessIsRunning() == false)
        return false;
    try {
        PollAsync();
    } catch (const std::exception& failure) {
        // One bad message (a body that is no request at all, say) must not
        // end the server: the failure is reported and the loop goes on.
        ReportException(failure, u"crash");
    }
    return true;
}

void PhpLanguageServer::PollAsync() {
    // Diagnostics go out before the next request is read, so a steady stream of requests cannot
    // hold them back. The 16 stands in the place that PeriodicStep fills with
    // DiagnosticsFilesPerTurn, which keeps the work ahead of each request small.
    if (std::vector<FileErrors> files = workspace_->Errors().GetDirtyErrors(16, true); !files.empty())
        SendErrors(*workspace_, files);
    if (WorkspaceProject* temp = TempProjectIfCreated())
        if (std::vector<FileErrors> files = temp->Errors().GetDirtyErrors(16, true); !files.empty())
            SendErrors(*temp, files);
    if (std::vector<FileErrors> files = includePath_->Errors().GetDirtyErrors(16, true); !files.empty())
        SendErrors(*includePath_, files);
    std::optional<RpcRequest> message;
    // At most one request is handled per call, so diagnostics get their turn between any two. The
    // reader may report success and still leave the message empty; that case is passed on as a
    // null request.
    if (RequestReader().TryGetRequest(message))
        ProcessRequest(message ? &*message : nullptr);
}

bool PhpLanguageServer::WaitForWorkAsync(std::stop_token) {
    // The server's own lifetime decides here; the token passed in is not looked at.
    if (lifetime_.stop_requested())
        return false;
    // A message of the last step changed the diagnostics of an open file (a
    // document opened is parsed at once): the next step publishes them now
    // instead of after the wait.
    if (HasOpenFileErrorsToSend())
        return true;
    // The wait is bounded, so the loop comes round even when the client is silent and can send
    // what the background threads have found meanwhile.
    RequestReader().WaitForRequestAsync(options_.IdleWaitMilliseconds);
    return true;
}

// It has to cover the same three projects as PollAsync. A project left out here would have its
// changes wait for the idle time, and one checked here but not sent there would keep the loop
// turning without a pause.
bool PhpLanguageServer::HasOpenFileErrorsToSend() const {
    if (workspace_->Errors().HasPriorityChanges() || includePath_->Errors().HasPriorityChanges())
        return true;
    WorkspaceProject* temp = TempProjectIfCreated();
    return temp && temp->Errors().HasPriorityChanges();
}

void PhpLanguageServer::RequestPeriodicStep() {
    // Set before any project starts loading and never reset.
    periodic_->WakeAt(std::chrono::steady_clock::now());
}

// A refresh asked for before the initialized notification is dropped, not queued, and the same
// holds for code lenses below.
void PhpLanguageServer::RequestInlayHintRefresh() {
    if (initialized_.load(std::memory_order_acquire) && !lifetime_.stop_requested())
        MessageWriter().SendInlayHintRefresh();
}

void PhpLanguageServer::RequestCodeLensRefresh() {
    if (initialized_.load(std::memory_order_acquire) && !lifetime_.stop_requested())
        MessageWriter().SendCodeLensRefresh();
}

const ICodeLensProvider& PhpLanguageServer::CodeLenses() const noexcept {
    // Both providers live as long as the server, so a reference taken before the setting is
    // switched stays valid; the switch only affects the next call.
    return CodeLensEnabled() ? *codeLens_ : *noCodeLens_;
}

CommandHandler::AnyValue PhpLanguageServer::ExecuteCommand(const std::optional<std::u16string>& command,
                                                           const CommandHandler::Arguments& arguments) {
    CommandHandler* handler = commands_->Find(command);
    // An unknown or absent command gives an empty value rather than an error.
    return handler ? handler->InvokeObj(*this, arguments) : CommandHandler::AnyValue();
}

IWorkerFactory& PhpLanguageServer::WorkerFactory() {
    return ServiceProviderExtensions::GetServiceOrThrow<IWorkerFactory>(&services_);
}

void PhpLanguageServer::PeriodicStep() {
    // Runs on the periodic worker's thread, beside the message loop. Project events come first,
    // then the delayed parses, then diagnostics, so that what a turn has just parsed can be
    // reported in the same turn; replaced trees are released last.
    if (lifetime_.stop_requested() || RequestReader().IsDisposed())
        return;
    try {
        workspace_->DoEvents();
        includePath_->DoEvents();
        if (WorkspaceProject* temp = TempProjectIfCreated())
            temp->DoEvents();
        const bool parsed = dirtyDocuments_->TryParseLazily();
        if (!parsed && !dirtyDocuments_->IsEmpty())
            // Typing went on after this turn was asked for: the next one
            // comes when the pause after the last edit is over.
            periodic_->WakeAt(dirtyDocuments_->DueTime());
        // The last argument tells whether the project is still loading. The miscellaneous project
        // below has no such argument and sends only when it has something to report.
        SendErrors(*workspace_, options_.DiagnosticsFilesPerTurn, workspace_->IsLoadPending());
        // Files under the include path have their syntax errors too, and
        // the ones open in the editor their analysis.
        SendErrors(*includePath_, options_.DiagnosticsFilesPerTurn, includePath_->IsLoadPending());
        if (WorkspaceProject* temp = TempProjectIfCreated())
            if (std::vector<FileErrors> files = temp->Errors().GetDirtyErrors(options_.DiagnosticsFilesPerTurn, false);
                !files.empty())
                SendErrors(*temp, files);
        // The trees the parses replaced go once the new texts' diagnostics
        // are out. The parse of a large file replaced a tree of tens of
        // mebibytes (here or in a request since the last turn), or many
        // small trees added up to as much; malloc keeps the freed pages until
        // asked, and the schedule asks once no large document waits for its
        // parse, so that the parses of a typing session reuse them. Small
        // documents waiting do not hold the trim back: an editor with many
        // of them edited would never rest.
        bool largeFreed = workspace_->ReleaseRetired();
        // ReleaseRetired stands on the left of the || so that it runs for every project. With
        // largeFreed first, a true result from the workspace would skip the call, and the retired
        // trees of the other projects would stay in memory for that turn.
        largeFreed = includePath_->ReleaseRetired() || largeFreed;
        if (WorkspaceProject* temp = TempProjectIfCreated())
            largeFreed = temp->ReleaseRetired() || largeFreed;
        const auto now = HeapTrimSchedule::Clock::now();
        // TakeLargeParse is asked only when this turn parsed something; large trees replaced
        // elsewhere are noticed through largeFreed. A turn that frees a lot never trims itself: it
        // records the debt and books a wake-up at the due time, and a later turn takes the other
        // branch.
        if ((parsed && PhpTextDocument::TakeLargeParse()) || largeFreed) {
            heapTrim_.Owe(now);
            periodic_->WakeAt(heapTrim_.DueTime());
        } else if (now >= heapTrim_.DueTime() &&
                   heapTrim_.TakeDue(now, dirtyDocuments_->HoldsTextOf(PhpTextDocument::LargeTextLength))) {
            // (The waiting documents are looked at only once the trim is
            // due: every periodic step passes the test above.)
            malloc_trim(0);
        }
    } catch (const std::exception& failure) {
        // The timer goes on with its next turn.
        ReportException(failure, std::nullopt);
    }
}

void PhpLanguageServer::Dispose() {
    // Can run more than once, by an explicit call and again from the destructor, so every step
    // here must bear repeating. The miscellaneous project is only looked up: TempProject would
    // create one during shutdown.
    disposed_.store(true, std::memory_order_release);
    if (periodic_)
        periodic_->Dispose();
    if (fileChanges_)
        fileChanges_->Dispose();
    if (workspace_)
        workspace_->Dispose();
    if (includePath_)
        includePath_->Dispose();
    if (WorkspaceProject* temp = TempProjectIfCreated())
        temp->Dispose();
    if (dirtyDocuments_)
        dirtyDocuments_->Clear();
    lifetime_.request_stop(); // takes effect once however often it is called
    // The composer jobs run on threads of their own: stopped and waited for
    // here, holding no lock, so none outlives the server's projects.
    nodes::project::packages::ComposerJobs::Instance().StopAndJoin();
}

void PhpLanguageServer::ReportException(const std::exception& failure, std::optional<std::u16string> data) {
    // This is called from the catch blocks of NextAsync and PeriodicStep. An exception leaving it
    // would escape those handlers and end the very loop they keep going, hence the catch for
    // everything.
    try {
        MessageWriter().WriteTelemetry(lsp::jsonrpc::TelemetryParams::Exception(failure, std::move(data)));
    } catch (...) {
        // A channel that cannot take the report has nowhere else to send it.
    }
}

void PhpLanguageServer::OnInitialized(std::stop_token) {
    using lsp::protocol::DidChangeWatchedFilesRegistrationOptions;
    using lsp::protocol::FileSystemWatcherPattern;
    // From here on the refresh requests above are let through.
    initialized_.store(true, std::memory_order_release);
    DidChangeWatchedFilesRegistrationOptions watched;
    watched.Watchers =
        std::vector<FileSystemWatcherPattern>{FileSystemWatcherPattern{u"**", lsp::protocol::WatchKind::All}};
    MessageWriter().Registration<Write, DidChangeWatchedFilesRegistrationOptions>(
        u"file-watcher-1", u"workspace/didChangeWatchedFiles", std::move(watched));
    // Clients other than VS Code are asked explicitly to send configuration changes, in a
    // registration without options.
    if (options_.Ide != ClientIDE::VSCode)
        MessageWriter().Registration<Write, lsp::jsonrpc::AnyValue>(u"config-watcher-1",
                                                                    u"workspace/didChangeConfiguration", std::nullopt);
}

InitializeResult PhpLanguageServer::Initialize(const InitializeParams& params) {
    lsp::helpers::LogInterpolatedStringHandler line(5);
    line.AppendLiteral(u"PID: ");
    line.AppendFormatted(std::optional<std::u16string_view>(options_.ServerProcessId));
    lsp::helpers::LanguageServerExtensions::Trace(*this, line, MessageType::Info);

    // Code lenses are on by default, but a setting that has already been applied is not
    // overwritten.
    if (!codeLensConfigured_.load(std::memory_order_acquire))
        ProcessCodeLensEnable(true);
    ManualHandlers::SelectInitialStubs(PhpManualCollection::Instance());
    // The handler is attached before any folder is added, so the progress of a load that the
    // folders set off is not missed.
    if (HasClientFeature(u"quorvale/loadStatus"))
        workspace_->LoadStatusUpdate().Add([this](WorkspaceProject&, const WorkspaceProject::LoadStatusParams& status) {
            protocol::custom::QuorvaleNotifications::SendLoadStatus(MessageWriter(), status);
        });
    // RootUri wins over RootPath, and both count only when the folder list is absent or empty.
    // With folders a and b and a root of a, the workspace gets a and b, each added once, and the
    // root is ignored.
    const std::optional<std::u16string>& root = params.RootUri ? params.RootUri : params.RootPath;
    if (params.WorkspaceFolders && !params.WorkspaceFolders->empty()) {
        for (const auto& folder : *params.WorkspaceFolders)
            if (folder.uri)
                workspace_->AddFolder(lsp::textdocument::ClientUri(*folder.uri));
    } else if (root) {
        workspace_->AddFolder(lsp::textdocument::ClientUri(*root));
    }
    return InitializationResponse(params);
}

// These capabilities have to match the methods registered in the constructor: a client does not
// normally call a feature that is not announced, and a feature announced without a handler ends up
// as an unhandled request.
InitializeResult PhpLanguageServer::InitializationResponse(const InitializeParams&) const {
    ServerCapabilities caps;
    caps.SelfProfiler = false; // only with a self-profile command on Windows
    caps.TextDocumentSync = lsp::protocol::TextDocumentSyncOptions{};
    caps.HoverProvider = true;
    lsp::protocol::CompletionOptions completion;
    // A trigger is a single character, so the PHP operators -> and :: are caught by their last
    // one. The completion code therefore also gets calls where the character means something else,
    // such as a plain comparison with >.
    completion.TriggerCharacters = std::vector<char16_t>{u'>', u':', u'$', u'\\', u'@', u' ', u'\'', u'/', u'[', u'<'};
    completion.CompletionItem = lsp::protocol::CompletionItemOptions{true};
    completion.ResolveProvider = true;
    caps.CompletionProvider = std::move(completion);
    caps.ImplementationProvider = true;
    caps.ReferencesProvider = true;
    caps.DefinitionProvider = true;
    caps.TypeDefinitionProvider = true;
    caps.DocumentSymbolProvider = true;
    caps.WorkspaceSymbolProvider = true;
    caps.codeActionProvider = ServerCapabilities::CodeActionOptions{
        std::vector<std::u16string>{u"", u"source", u"source.organizeImports", u"source.sortImports",
                                    u"source.sortAndRemoveImports", u"quickfix", u"refactor"},
        false};
    // Announced even while code lenses are switched off: CodeLenses then supplies the empty
    // provider, so the setting can change without a new handshake.
    caps.codeLensProvider = ServerCapabilities::CodeLensOptions{true};
    caps.RenameProvider = ServerCapabilities::RenameOptions{true};
    caps.DocumentHighlightProvider = true;
    // Whole-document formatting is not announced here, while range and on-type formatting are.
    caps.DocumentFormattingProvider = false;
    caps.DocumentRangeFormattingProvider = true;
    // The first trigger character is a field of its own in the protocol; the other two follow as a
    // list, so formatting runs after ; and } and :.
    caps.DocumentOnTypeFormattingProvider =
        lsp::protocol::DocumentOnTypeFormattingOptions{u';', std::vector<char16_t>{u'}', u':'}};
    caps.SignatureHelpProvider = lsp::protocol::SignatureHelpOptions{std::vector<char16_t>{u'(', u','}};
    caps.SelectionRangeProvider = true;
    caps.InlayHintProvider = lsp::protocol::InlayHintOptions{};
    caps.LinkedEditingRangeProvider = true;
    caps.SemanticTokensProvider =
        lsp::protocol::SemanticTokensOptions{lsp::services::SemanticTokensProvider::Legend(), true, true};
    caps.foldingRangeProvider = true;
    // The names come from the table that ExecuteCommand searches, so a command added there is
    // announced without a change here.
    caps.ExecuteCommandProvider = ServerCapabilities::ExecuteCommandOptions{commands_->Names()};
    InitializeResult result;
    result.Capabilities = std::move(caps);
    return result;
}

std::shared_ptr<const PhpEnvironment> PhpLanguageServer::Environment() const {
    // The lock covers only the copy of the pointer. The object behind it is immutable, so the
    // caller can read it after the lock is released, even if the environment is replaced
    // meanwhile.
    std::lock_guard lock(environmentLock_);
    return environment_;
}

bool PhpLanguageServer::IsSearchExclude(std::u16string_view uri) {
    // HasFolderForDocument fills this in, so it must stay ahead of IsExcluded in the condition
    // below; an empty address is turned away before either runs.
    std::u16string relative;
    // The patterns are relative to a workspace folder: a file outside every
    // folder is never excluded.
    return !uri.empty() && workspace_->HasFolderForDocument(uri, &relative) && searchExclude_.IsExcluded(relative);
}

bool PhpLanguageServer::TryGetCodeSummary(std::u16string_view, std::u16string_view,
                                          std::optional<std::u16string>& summary) {
    // Cleared so that a caller reusing the variable does not read an earlier summary.
    summary.reset();
    return false; // no AI engine connection yet
}

void PhpLanguageServer::Log(int32_t level, std::u16string_view text) {
    // Verbose lines are traces: only an editor that asked for verbose
    // tracing gets them.
    if (level == 3 && TraceLevel() != lsp::TraceOptions::Verbose)
        return;
    // Levels outside 1 to 3 become Info and are sent whatever the trace setting: level 4 goes out
    // as Info, while level 3 without verbose tracing has already returned above.
    MessageType type = level == 1   ? MessageType::Error
                       : level == 2 ? MessageType::Warning
                       : level == 3 ? MessageType::Log
                                    : MessageType::Info;
    MessageWriter().WriteMessage(text, type);
}

WorkspaceProject& PhpLanguageServer::EnsureProject(std::u16string_view path) {
    if (path.empty())
        return *workspace_;
    // Tested ahead of the folders, so such a document goes to the miscellaneous project whatever
    // folders are set up.
    if (quorvale::languageserver::utils::PathUtils2::IsMetadataUri(path) ||
        quorvale::languageserver::utils::PathUtils2::IsSpecialUri(path))
        return TempProject();
    // The workspace is the default and wins over the include path. A file in both belongs to the
    // workspace, one in neither does too, and only a file found solely under the include path goes
    // to that project.
    if (!includePath_->HasFolderForDocument(path))
        return *workspace_;
    return workspace_->HasFolderForDocument(path) ? *workspace_ : *includePath_;
}

WorkspaceProject& PhpLanguageServer::TempProject() {
    if (WorkspaceProject* temp = TempProjectIfCreated())
        return *temp;
    // The owner is tested again under the lock, because two threads may both have found no project
    // above; without it each would make one. MakeProject takes environmentLock_ while tempLock_ is
    // held, so TempProject must not be called by code that holds environmentLock_.
    std::lock_guard lock(tempLock_);
    if (!tempOwner_) {
        tempOwner_ = MakeProject(u"miscellaneous", {workspace_}, 1, false);
        // The pointer is published only after MakeProject has finished configuring the project,
        // and the release order makes those writes visible to a thread that loads it with acquire.
        temp_.store(tempOwner_.get(), std::memory_order_release);
    }
    return *tempOwner_;
}

void PhpLanguageServer::UpdatePhpEnvironment(std::shared_ptr<const PhpEnvironment> environment) {
    if (!environment)
        throw ArgumentNullException("newEnv");
    {
        // The new value is stored before the projects hear of it, so a project made afterwards
        // starts with it. The lock ends with this block: a project reacting to SetEnvironment may
        // call Environment, which takes the same lock.
        std::lock_guard lock(environmentLock_);
        environment_ = environment;
    }
    workspace_->SetEnvironment(environment);
    includePath_->SetEnvironment(environment);
    if (WorkspaceProject* temp = TempProjectIfCreated())
        temp->SetEnvironment(environment);
}

// The language level depends on the environment, so open documents are processed again when it
// changes. Only the workspace's event is connected to this, which keeps one change from processing
// them once per project.
void PhpLanguageServer::Project_EnvironmentChanged() {
    documents_.ForEachDocument([this](const std::shared_ptr<TextDocument>& document) { ProcessDocument(*document); });
}

} // namespace quorvale::php::languageserver

/*
 * Runs the server side of the language protocol: it takes requests one at a time from the reader,
 * passes them to the common server, and answers the opening handshake with the workspace folders
 * and the feature list. A host loop alternates between WaitForWorkAsync, which blocks for input,
 * and NextAsync, which handles at most one request; either returning false means the loop should
 * end. Both watch the stop source that Dispose triggers. Initialize builds its answer from the
 * fixed tables at the top, and OnInitialized then asks the client for change notifications.
 */
#include "app/FrameLanguageServer.h"

#include "protocol/DidChangeWatchedFilesRegistrationOptions.h"
#include "protocol/LanguageServerExtensions.h"
#include "protocol/RpcContext.h"
#include "text/Utf.h"

namespace quorvale::php::languageserver {
namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::MessageType;
using lsp::jsonrpc::RpcRequest;
using lsp::protocol::InitializeParams;
using lsp::protocol::InitializeResult;
using lsp::protocol::ServerCapabilities;

// The workspace commands, in the order the command table holds them.
const std::vector<std::u16string>& CommandIds() {
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program exits.
    static const std::vector<std::u16string> ids{u"quorvale:implementabstracts",
                                                 u"quorvale:implementgettersetter",
                                                 u"quorvale:implementctor",
                                                 u"quorvale:organizeUses",
                                                 u"quorvale:peekReferences",
                                                 u"quorvale:peekImplementations",
                                                 u"quorvale:peekTraitUses",
                                                 u"quorvale:peekBaseImplementation",
                                                 u"quorvale:adddocblock",
                                                 u"quorvale:formatCode",
                                                 u"quorvale:executeBladeSwitchViewClass",
                                                 u"quorvale:extractfn",
                                                 u"quorvale:showMessage"};
    return ids;
}

// The predefined semantic token types and modifiers, in value order.
lsp::protocol::SemanticTokensLegend Legend() {
    // Order is part of the protocol here: a token's type is sent as an index into the first list
    // and its modifiers as bits numbered by the second. So 2 means class, and a static, deprecated
    // symbol carries 8 + 16 = 24. Inserting a name in the middle shifts the meaning of those after
    // it.
    lsp::protocol::SemanticTokensLegend legend;
    legend.TokenTypes = std::vector<std::u16string>{
        u"namespace", u"type",     u"class",      u"enum",   u"interface", u"struct",   u"typeParameter", u"parameter",
        u"variable",  u"property", u"enumMember", u"event",  u"function",  u"method",   u"macro",         u"keyword",
        u"modifier",  u"comment",  u"string",     u"number", u"regexp",    u"operator", u"decorator"};
    legend.TokenModifiers = std::vector<std::u16string>{
        u"declaration", u"definition", u"readonly",     u"static",        u"deprecated",
        u"abstract",    u"async",      u"modification", u"documentation", u"defaultLibrary"};
    return legend;
}

// The text of the root after its last slash or backslash.
std::u16string FolderName(std::u16string_view root) {
    // Accepts either separator, so "/srv/shop" and "C:\shop" both give "shop". With no separator
    // the whole root is the name, and a root that ends in one gives an empty name.
    std::size_t slash = root.find_last_of(u"/\\");
    return std::u16string(slash == std::u16string_view::npos ? root : root.substr(slash + 1));
}

} // namespace

FrameLanguageServer::FrameLanguageServer(ServerOptions options, lsp::jsonrpc::MessageStreamReader* reader,
                                         lsp::jsonrpc::MessageStreamWriter* writer, ServiceContainer& services)
    : CommonLanguageServer(reader, writer), options_(std::move(options)), services_(services) {
    // Both calls sit in the body because HookRPC receives this object, whose base and members are
    // constructed by then.
    RegisterMethods();
    documents_.HookRPC(*this);
}

void FrameLanguageServer::RegisterMethods() {
    RegisterCommonLanguageServerMethods();
}

bool FrameLanguageServer::NextAsync() {
    // Only a definite false from the client check ends the loop.
    if (lifetime_.stop_requested() || RequestReader().IsDisposed() || ClientProcessIsRunning() == false)
        return false;
    try {
        std::optional<RpcRequest> message;
        // When nothing is queued this falls through and still returns true, so an idle pass does
        // not look like a shutdown.
        if (RequestReader().TryGetRequest(message))
            ProcessRequest(message ? &*message : nullptr);
    } catch (const std::exception& failure) {
        // A failing request is reported as telemetry and the loop carries on with the next one.
        MessageWriter().WriteTelemetry(lsp::jsonrpc::TelemetryParams::Exception(failure, u"crash"));
    }
    return true;
}

bool FrameLanguageServer::WaitForWorkAsync(std::stop_token) {
    if (lifetime_.stop_requested())
        return false;
    // The outcome of the wait is ignored: true means "call NextAsync again", not that a request
    // has arrived.
    RequestReader().WaitForRequestAsync(2000);
    return true;
}

bool FrameLanguageServer::ProcessRequest(const RpcRequest* request) {
    // The base class gets the first try. A request it declines is only logged, and the result is
    // true either way.
    if (!CommonLanguageServer::ProcessRequest(request)) {
        lsp::helpers::LogInterpolatedStringHandler line(32);
        line.AppendLiteral(u"Request '");
        line.AppendFormatted(request->Method ? std::optional<std::u16string_view>(*request->Method) : std::nullopt);
        line.AppendLiteral(u"' was not handled.");
        lsp::helpers::LanguageServerExtensions::Trace(*this, line, MessageType::Log);
    }
    return true;
}

void FrameLanguageServer::Dispose() {
    // Set before the stop request, so a thread that sees the stop also sees the flag.
    disposed_.store(true, std::memory_order_release);
    lifetime_.request_stop(); // takes effect once however often it is called
}

void FrameLanguageServer::OnInitialized(std::stop_token) {
    using lsp::protocol::DidChangeWatchedFilesRegistrationOptions;
    using lsp::protocol::FileSystemWatcherPattern;
    using Write = protocol::RpcContext::WriteInstance;
    DidChangeWatchedFilesRegistrationOptions watched;
    // One pattern covers every file, with create, change and delete events alike.
    watched.Watchers =
        std::vector<FileSystemWatcherPattern>{FileSystemWatcherPattern{u"**", lsp::protocol::WatchKind::All}};
    MessageWriter().Registration<Write, DidChangeWatchedFilesRegistrationOptions>(
        u"file-watcher-1", u"workspace/didChangeWatchedFiles", std::move(watched));
    // Clients other than VSCode also get an explicit registration for configuration changes, with
    // no options attached.
    if (options_.Ide != ClientIDE::VSCode)
        MessageWriter().Registration<Write, lsp::jsonrpc::AnyValue>(u"config-watcher-1",
                                                                    u"workspace/didChangeConfiguration", std::nullopt);
}

InitializeResult FrameLanguageServer::Initialize(const InitializeParams& params) {
    lsp::helpers::LogInterpolatedStringHandler line(5);
    line.AppendLiteral(u"PID: ");
    line.AppendFormatted(std::optional<std::u16string_view>(options_.ServerProcessId));
    lsp::helpers::LanguageServerExtensions::Trace(*this, line, MessageType::Info);

    // The URI wins over the plain path when the client sends both.
    const std::optional<std::u16string>& root = params.RootUri ? params.RootUri : params.RootPath;
    // A non-empty folder list takes precedence and the root is then ignored. An empty list counts
    // as absent, and with no root either, no folder is added.
    if (params.WorkspaceFolders && !params.WorkspaceFolders->empty()) {
        for (const auto& folder : *params.WorkspaceFolders)
            workspaceFolders_.push_back(folder);
    } else if (root) {
        workspaceFolders_.push_back(lsp::protocol::WorkspaceFolder{*root, FolderName(*root)});
    }
    return InitializationResponse();
}

InitializeResult FrameLanguageServer::InitializationResponse() {
    ServerCapabilities caps;
    caps.SelfProfiler = false; // only with a self-profile command on Windows
    caps.TextDocumentSync = lsp::protocol::TextDocumentSyncOptions{};
    caps.HoverProvider = true;
    lsp::protocol::CompletionOptions completion;
    // Triggers are single characters, so "->" and "::" are announced by their last one.
    completion.TriggerCharacters = std::vector<char16_t>{u'>', u':', u'$', u'\\', u'@', u' ', u'\'', u'/', u'[', u'<'};
    completion.CompletionItem = lsp::protocol::CompletionItemOptions{true};
    // Lets the client fetch the details of an item later, when the user selects it.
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
    caps.codeLensProvider = ServerCapabilities::CodeLensOptions{true};
    caps.RenameProvider = ServerCapabilities::RenameOptions{true};
    caps.DocumentHighlightProvider = true;
    caps.DocumentFormattingProvider = false;
    // Formatting is offered for ranges and while typing, but not as a whole-document request.
    caps.DocumentRangeFormattingProvider = true;
    // The first trigger is a field of its own in the protocol; the others follow as a list.
    caps.DocumentOnTypeFormattingProvider =
        lsp::protocol::DocumentOnTypeFormattingOptions{u';', std::vector<char16_t>{u'}', u':'}};
    // The parenthesis opens the hint and the comma refreshes it for the next argument.
    caps.SignatureHelpProvider = lsp::protocol::SignatureHelpOptions{std::vector<char16_t>{u'(', u','}};
    caps.SelectionRangeProvider = true;
    caps.InlayHintProvider = lsp::protocol::InlayHintOptions{};
    caps.LinkedEditingRangeProvider = true;
    // The legend travels with the capability, since the client needs it to decode the numbers in
    // token replies.
    caps.SemanticTokensProvider = lsp::protocol::SemanticTokensOptions{Legend(), true, true};
    caps.foldingRangeProvider = true;
    // Clients send back only command names announced here, so a new command must also be added to
    // CommandIds.
    caps.ExecuteCommandProvider = ServerCapabilities::ExecuteCommandOptions{CommandIds()};
    InitializeResult result;
    result.Capabilities = std::move(caps);
    return result;
}

} // namespace quorvale::php::languageserver

// The caret's records first: they name the protocol's node kinds from a
// namespace the server's own protocol namespace would hide.
#include "server/PhpCompletionContext.h"

#include "server/CompletionHandlers.h"

#include "jsonrpc/ipc/IQuillmindClient.h"
#include "jsonrpc/ipc/NetJsonPipeSerializer.h"
#include "jsonrpc/ipc/PipeClientWithCallback.h"
#include "jsonrpc/ipc/QuillmindServerProxy.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/TextMapping.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "nodes/projection/TrackingExtensions.h"
#include "protocol/RpcContext.h"
#include "server/PhpLanguageServer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/BladeFeature.h"
#include "services/ProtocolSpanUtils.h"
#include "support/ThreadPool.h"
#include "text/Utf.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
namespace ipc = quorvale::languageserver::ipc;
using lsp::jsonrpc::MethodDescriptor;
using lsp::protocol::CompletionItem;
using lsp::protocol::CompletionList;
using lsp::protocol::CompletionParams;
using lsp::utils::NodeUtils;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

// The engine's requests to the server are all unknown operations.
ipc::IQuillmindClient& Callback() {
    // One object serves every connection. Being static, it outlives each client that is handed its
    // address, and its first use may come from any thread.
    static ipc::IQuillmindClient callback;
    return callback;
}

// The Blade feature's list for the template's markup; false when it has none.
bool TryBladeCompletion(PhpLanguageServer& server, PhpTextDocument& document,
                        const std::shared_ptr<lsp::projection::TextProjection>& projection,
                        const CompletionParams& params, CompletionList& list) {
    const auto* blade = server.Services().GetService<lsp::utils::BladeFeature>();
    if (!blade || !projection)
        return false;
    // A document without a local path, such as one not yet saved to disk, goes by its whole URI
    // instead.
    std::u16string path;
    if (!document.Uri().TryGetLocalPath(path))
        path = document.Uri().ToString();
    PhpCompletionContext& context = server.Completion().Context();
    // The context is begun anew even when the PHP attempt has begun it already, so nothing of that
    // attempt gets into the markup's list. On a false result it is left as it is, and both callers
    // then clear it.
    context.BeginRequest(document.shared_from_this(), document.Project(), server.Environment());
    const lsp::utils::BladeFeature::Document template_{path, projection.get()};
    if (!blade->TryResolveCompletion(context, template_, blade->SourcesOf(document.Project()), params.Position))
        return false;
    context.TakeItems(list);
    // `ItemDefaults` is written without a check, so the list handed in must come from `EmptyList`.
    list.ItemDefaults->EditRange = context.ReplaceRange();
    return true;
}

// The start of every completion answer. `Items` and `ItemDefaults` are both filled in, so a caret
// that completes nothing gives an empty array instead of a missing one, and later code can set the
// edit range directly.
CompletionList EmptyList() {
    CompletionList list;
    list.IsIncomplete = false;
    list.Items.emplace();
    list.ItemDefaults.emplace();
    list.ItemDefaults->InsertTextFormat = lsp::protocol::InsertTextFormat::PlainText;
    return list;
}

} // namespace

// The proxy calls through a reference to the client, so the two are kept and let go together.
// Members are destroyed in reverse order, which ends the proxy before its client.
struct CompletionState::Connection {
    std::shared_ptr<ipc::PipeClientWithCallback> Client;
    std::shared_ptr<ipc::QuillmindServerProxy> Proxy;
};

CompletionState::CompletionState(const ServerOptions& options)
    : context_(std::make_unique<PhpCompletionContext>(options)) {}

// Disposal waits for the pool tasks, which hold a plain `this`. Without that wait they could touch
// a destroyed state.
CompletionState::~CompletionState() { Dispose(); }

// The returned pointer shares ownership of the whole connection while pointing at its proxy. A
// caller in the middle of a call therefore keeps client and proxy in memory even if another pipe
// replaces the connection meanwhile, though the client may be disposed under it.
std::shared_ptr<ipc::IQuillmindServer> CompletionState::Engine() const {
    std::lock_guard held(lock_);
    if (!connected_)
        return nullptr;
    // The proxy lives as long as the connection it calls through.
    return std::shared_ptr<ipc::IQuillmindServer>(connected_, connected_->Proxy.get());
}

// Builds client and proxy on the calling thread and leaves the wait for the pipe to the pool. The
// connection stands in `connecting_` during that wait and moves to `connected_` on success. The
// method returns before the outcome is known, and success shows only through `Engine`.
void CompletionState::Connect(const std::u16string& name, std::function<void(const std::exception&)> log) {
    auto connection = std::make_shared<Connection>();
    try {
        connection->Client = std::make_shared<ipc::PipeClientWithCallback>(
            std::make_shared<ipc::NetJsonPipeSerializer>(), text::Utf16ToUtf8(name), ".",
            ipc::IQuillmindClient::Interface(), [] { return &Callback(); });
    } catch (const std::exception& failure) {
        log(failure);
        return;
    }
    connection->Proxy = std::make_shared<ipc::QuillmindServerProxy>(*connection->Client,
                                                                    std::make_shared<ipc::NetJsonPipeSerializer>());
    {
        // Listing the connection and testing `disposed_` under one lock leaves no gap: either
        // `Dispose` finds it in `connecting_`, or it is dropped here before a task is queued.
        std::lock_guard held(lock_);
        if (disposed_)
            return;
        connecting_.push_back(connection);
        ++pending_;
    }
    lsp::jsonrpc::ThreadPool::Shared().Queue([this, connection, log = std::move(log)] {
        bool connected = false;
        try {
            connection->Client->ConnectAsync();
            connected = true;
        } catch (const std::exception& failure) {
            // Disposal ends a wait for the engine; nothing to report then.
            std::lock_guard held(lock_);
            // `log` runs with `lock_` held, and the mutex is not recursive, so the callback must
            // not call back into this state.
            if (!disposed_)
                log(failure);
        }
        // Declared outside the locked block, so that the client is disposed after the lock is
        // released.
        std::shared_ptr<Connection> replaced;
        {
            std::lock_guard held(lock_);
            std::erase(connecting_, connection);
            // If pipe B connects while A is in use, B becomes `connected_` and A is disposed
            // below. If B connects after disposal, B itself is disposed. A failed attempt changes
            // neither and is freed with its last pointer.
            if (connected && !disposed_) {
                replaced = std::move(connected_);
                connected_ = connection;
            } else if (connected) {
                replaced = connection;
            }
        }
        if (replaced)
            replaced->Client->Dispose();
        // This has to be the task's last use of the state. Counting down and notifying under the
        // lock keeps a waiting `Dispose`, and the destructor behind it, from going on until the
        // notification is done.
        std::lock_guard held(lock_);
        if (--pending_ == 0)
            idle_.notify_all();
    });
}

// Works in three steps: bar new connections, dispose those known, wait for the pool tasks. A later
// call finds nothing to dispose and returns once no task is pending.
void CompletionState::Dispose() {
    std::vector<std::shared_ptr<Connection>> all;
    {
        std::lock_guard held(lock_);
        disposed_ = true;
        all = std::move(connecting_);
        // A moved-from vector has unspecified contents, so it is emptied explicitly before the
        // pool tasks erase from it.
        connecting_.clear();
        if (connected_)
            all.push_back(std::move(connected_));
    }
    // The clients are disposed without the lock, because each pool task needs it to report and
    // count itself down.
    for (const auto& connection : all)
        connection->Client->Dispose();
    // A connection still starting on the pool refers to this state: wait
    // until it has let go (disposal ended its wait for the engine).
    std::unique_lock held(lock_);
    // The predicate is tested before sleeping, so with no task pending this returns at once.
    idle_.wait(held, [this] { return pending_ == 0; });
    if (connected_) {
        // Connected between the two steps above.
        auto last = std::move(connected_);
        held.unlock();
        last->Client->Dispose();
    }
}

void CompletionHandlers::Register(PhpLanguageServer& server) {
    PhpLanguageServer* self = &server;
    // Completion and resolve are registered as plain requests, not thread pool ones, because they
    // share one context that has no lock. Moving either to the pool would let them race on it.
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, CompletionParams, CompletionList>(
        server, u"textDocument/completion",
        [self](const CompletionParams& params, std::stop_token) { return HandleCompletion(*self, params); }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, CompletionItem, std::optional<CompletionItem>>(
        server, u"completionItem/resolve",
        [self](const CompletionItem& item, std::stop_token) { return ProcessCompletionItemResolve(*self, item); }));
    server.AddMethod(MethodDescriptor::CreateNotificationHandler<Read, protocol::custom::QuillmindNamedPipeParams>(
        server, u"quorvale/quillmindNamedPipe",
        [self](const protocol::custom::QuillmindNamedPipeParams& params, std::stop_token) {
            ProcessQuillmindNamedPipe(*self, params);
        }));
}

// Brings the tree up to date, turns the caret into offsets, lets the producers fill the context
// and takes the items from it. The exits with an empty list clear the context first, since the
// resolve request relies on `HasContext` to tell whether there is a list to complete items from.
CompletionList CompletionHandlers::HandleCompletion(PhpLanguageServer& server, const CompletionParams& params,
                                                   NodeUtils::ICompletionTarget* target) {
    PhpCompletionContext& context = server.Completion().Context();
    CompletionList list = EmptyList();
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(params.TextDocument.Uri.value_or(u""));
    if (!document) {
        context.Clear();
        return list;
    }
    document->ParseDirty(u"textDocument/completion");
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    std::shared_ptr<lsp::projection::TextProjection> projection = document->Projection();
    const bool isTemplate = projection && projection->ProjectionMapping();
    std::shared_ptr<text::snapshot::ITextSnap> content = document->ContentSnap();
    const nodes::GlobalCodeNode* file =
        unit && unit->HasTree() ? nodes::GlobalCodeNode::TryGetNode(*unit->Ast()) : nullptr;
    const nodes::project::IProject* project = unit ? nodes::AstHelpers::GetProject(unit.get()) : nullptr;
    std::shared_ptr<codesense::parser::TokensBuffer> tokens = document->TokensBuffer();
    // PHP completion needs all four. A template's markup needs only the projection, so it gets its
    // chance even when the PHP side has no tree yet.
    if (!file || !content || !project || !tokens) {
        if (isTemplate && TryBladeCompletion(server, *document, projection, params, list))
            return list;
        context.Clear();
        return list;
    }
    NodeUtils::CompletionRequest request;
    request.File = file;
    // The request carries plain pointers to the tokens, tree and tables. The shared pointers held
    // by this method keep the document's parts alive while the request is used.
    request.Tokens = tokens.get();
    request.Tables = project->Tables();
    std::u16string templateText;
    if (isTemplate) {
        // The caret is in the template; PHP completes only inside its pieces.
        std::shared_ptr<text::snapshot::ITextSnap> source = document->Snapshot();
        const bool valid = source && params.Position.Line >= 0 && params.Position.Character >= 0;
        // -1 stands for no caret, here and in the request's offsets. A negative line or column is
        // never converted.
        const int32_t at = valid ? lsp::utils::ProtocolSpanUtils::GetPos(params.Position, *source) : -1;
        // The mapping below moves a caret in markup to the nearest piece.
        const bool inPhp = valid && lsp::utils::BladeFeature::IsInPhpPiece(*projection, at);
        const lsp::projection::TextMapping mapping(*unit);
        const text::LinePosition position = lsp::utils::ProtocolSpanUtils::ToLinePosition(params.Position);
        // In markup both values are -1, yet the request still goes to the PHP resolver, with the
        // template's own text and caret offset set below. Only after it declines is the Blade
        // feature asked.
        request.Offset = inPhp ? mapping.MapFromSource(position, true, true) : -1;
        request.Position = inPhp ? mapping.MapFromSource(position, false, true) : -1;
        if (valid) {
            templateText = lsp::utils::TextSnapExtensions::GetText(*source);
            request.SourceText = templateText;
            request.SourceOffset = at;
        }
    } else {
        // A caret at the very end is valid, one beyond it is not: in a text of 120 characters, 120
        // is kept while 125 becomes -1, and the tracked position with it.
        request.Offset = lsp::utils::ProtocolSpanUtils::GetPos(params.Position, *content);
        if (request.Offset > content->TextLength())
            request.Offset = -1;
        // The caret in the newest text that parsed, which the tree is of.
        request.Position = request.Offset < 0 ? -1
                                              : lsp::projection::TrackingExtensions::TrackPosition(
                                                    request.Offset, content, unit->TextSnapshot(), true, false);
    }
    // A client without completion contexts asks as if invoked.
    request.TriggerKind = params.context ? static_cast<int32_t>(params.context->triggerKind) : 1;
    if (params.context && params.context->triggerCharacter && !params.context->triggerCharacter->empty())
        request.TriggerCharacter = params.context->triggerCharacter->front();
    request.Flags = server.Options().CompletionFlags;
    // Must come before the caret is resolved, since the context is itself the target that gets
    // filled unless the caller passes another.
    context.BeginRequest(document, project, server.Environment(), request.Offset);
    // Only an engine that may pre-select one needs the items as objects.
    std::shared_ptr<ipc::IQuillmindServer> engine =
        server.Options().QuillmindPreSelect ? server.Completion().Engine() : nullptr;
    // Set before resolving, because the items are made during that call, and set on every request,
    // because an engine may have connected or been replaced since the last one.
    context.KeepItems(engine != nullptr);
    if (!NodeUtils::ResolvePhpCompletion(target ? *target : context, request)) {
        // Where PHP has nothing to offer, a template's markup may.
        if (isTemplate && TryBladeCompletion(server, *document, projection, params, list))
            return list;
        context.Clear();
        return list;
    }
    // On success the context is not cleared: it has to last until the client asks to resolve an
    // item of this list.
    context.TakeItems(list);
    list.ItemDefaults->EditRange = context.ReplaceRange();
    // The prediction runs inline, so the answer waits for the engine. A list of 999 items is still
    // offered to it, one of 1000 is not. The returned index is ignored, as the choice is marked in
    // the items themselves.
    if (engine && list.Items && list.Items->size() < 1000 && context.HasContext() && context.NameStart() >= 0) {
        // The engine reads the editor's text, which the caret's spans are
        // of (the tree's text may be older).
        PhpLanguageServer* self = &server;
        PreSelect(*engine, *list.Items, params.TextDocument.Uri.value_or(u""), context.NameStart(),
                  [self](const std::exception& failure) { self->ReportException(failure); });
    }
    return list;
}

// The items are touched only once the engine has answered with a text. A failure and an answer
// without a proposal both give -1, but only the failure is logged.
int32_t CompletionHandlers::PreSelect(ipc::IQuillmindServer& engine, std::vector<CompletionItem>& items,
                                      const std::u16string& uri, int32_t position,
                                      const std::function<void(const std::exception&)>& log) {
    std::optional<std::u16string> proposed;
    try {
        proposed = engine.Predict(uri, position);
    } catch (const std::exception& failure) {
        // Without an answer the list goes out as it is.
        log(failure);
        return -1;
    }
    return proposed ? NodeUtils::PreSelect(items, *proposed) : -1;
}

// The context belongs to the latest completion request, so an item can be filled in only while
// that context stands. An item with data that arrives after the context was cleared comes back
// unchanged, in VS Code too.
std::optional<CompletionItem> CompletionHandlers::ProcessCompletionItemResolve(PhpLanguageServer& server,
                                                                               const CompletionItem& item) {
    PhpCompletionContext& context = server.Completion().Context();
    if (context.HasContext() && item.data)
        return context.GetFullCompletionItem(item);
    if (server.Options().Ide == ClientIDE::VSCode && !item.data)
        return std::nullopt;
    return item;
}

// A missing or empty name is ignored and leaves any present connection in place. Failures reach
// the server's exception report, possibly from a pool thread.
void CompletionHandlers::ProcessQuillmindNamedPipe(PhpLanguageServer& server,
                                                   const protocol::custom::QuillmindNamedPipeParams& params) {
    if (!params.Name || params.Name->empty())
        return;
    PhpLanguageServer* self = &server;
    server.Completion().Connect(*params.Name, [self](const std::exception& failure) { self->ReportException(failure); });
}

} // namespace quorvale::php::languageserver

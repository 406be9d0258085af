/*
 * Connects command execution and the two code lens requests to the server. A command runs through
 * the server's own command table, while listing and resolving lenses are registered as thread pool
 * requests and end in the server's code lens provider. Listing passes through early exits for
 * lenses switched off, a stop already requested, no open document and no syntax tree. The provider
 * is asked only when a parsed tree is at hand.
 */
#include "server/CommandHandlers.h"

#include "nodes/GlobalCodeNode.h"
#include "protocol/ExecuteCommandParams.h"
#include "protocol/RpcContext.h"
#include "server/CodeLensProvider.h"
#include "server/PhpLanguageServer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "support/OperationCanceledException.h"

#include <chrono>

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::AnyValue;
using lsp::jsonrpc::MethodDescriptor;
using lsp::protocol::CodeLens;
using lsp::protocol::CodeLensParams;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

} // namespace

void CommandHandlers::Register(PhpLanguageServer& server) {
    // The handlers keep this plain pointer, so the server has to outlive the methods registered
    // here.
    PhpLanguageServer* self = &server;
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, lsp::protocol::ExecuteCommandParams, AnyValue>(
        server, u"workspace/executeCommand",
        [self](const lsp::protocol::ExecuteCommandParams& params, std::stop_token) {
            return self->ExecuteCommand(params.command, params.arguments);
        }));
    server.AddMethod(MethodDescriptor::CreateThreadPoolRequestHandler<Read, Write, CodeLensParams,
                                                                      std::optional<std::vector<CodeLens>>>(
        server, u"textDocument/codeLens",
        [self](const CodeLensParams& params, std::stop_token cancel) {
            return ProcessCodeLens(*self, params, std::move(cancel));
        },
        std::chrono::milliseconds(server.Options().CodeLensPauseMilliseconds)));
    server.AddMethod(MethodDescriptor::CreateThreadPoolRequestHandler<Read, Write, CodeLens, std::optional<CodeLens>>(
        server, u"codeLens/resolve", [self](const CodeLens& lens, std::stop_token cancel) {
            return self->CodeLenses().ResolveCodeLensAsync(lens, *self, std::move(cancel));
        }));
}

std::optional<std::vector<CodeLens>>
CommandHandlers::ProcessCodeLens(PhpLanguageServer& server, const CodeLensParams& params, std::stop_token cancel) {
    if (!server.CodeLensEnabled())
        return std::nullopt;
    if (cancel.stop_requested())
        throw lsp::jsonrpc::OperationCanceledException();
    std::vector<CodeLens> lenses;
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(params.TextDocument.Uri.value_or(u""));
    // An empty list, not none: none is kept for lenses being switched off.
    if (!document)
        return lenses;
    // Parsing comes before the unit is fetched, so that the unit reflects the edits made up to
    // this request.
    document->ParseDirty(u"textDocument/codeLens");
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    // `file` is a plain pointer into the tree, and the local `unit` keeps that tree alive until
    // the lenses are collected.
    const nodes::GlobalCodeNode* file =
        unit && unit->HasTree() ? nodes::GlobalCodeNode::TryGetNode(*unit->Ast()) : nullptr;
    if (!file)
        return lenses;
    return server.CodeLenses().CollectCodeLens(server, file, std::move(cancel));
}

} // namespace quorvale::php::languageserver

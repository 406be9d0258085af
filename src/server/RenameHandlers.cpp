#include "server/RenameHandlers.h"

#include "jsonrpc/ErrorResponseException.h"
#include "jsonrpc/MethodDescriptor.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/TextMapping.h"
#include "protocol/RpcContext.h"
#include "server/PhpLanguageServer.h"
#include "server/WorkspaceProject.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/NodeUtils.h"
#include "services/ProtocolSpanUtils.h"
#include "services/RefactoringUtils.h"
#include "services/Resources.h"
#include "support/OperationCanceledException.h"
#include "text/Utf.h"

#include <thread>

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::MethodDescriptor;
using lsp::utils::NodeUtils;
using lsp::utils::ProtocolSpanUtils;
using lsp::utils::RefactoringUtils;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;
using Kind = lsp::protocol::NodeKind;

lsp::helpers::ErrorResponseException Failure(const std::string& message) {
    lsp::helpers::ErrorResponseException failure(message);
    failure.ErrorCode = RenameHandlers::RenameFailedCode;
    return failure;
}

bool InWorkspace(PhpLanguageServer& server, std::u16string_view uri) {
    return &server.EnsureProject(uri) == &server.RootProject();
}

// The caret of an open document over its parsed tree; no file when the
// document is not open or has no tree.
struct Caret {
    std::shared_ptr<PhpTextDocument> Document;
    std::shared_ptr<PhpSourceUnit> Unit;
    NodeUtils::ElementRequest Request;
};

Caret CaretOf(PhpLanguageServer& server, const lsp::protocol::TextDocumentPositionParams& params,
              std::u16string_view reason) {
    Caret caret;
    caret.Request.Position = params.Position;
    caret.Document = server.GetOpenedDocument(params.TextDocument.Uri.value_or(u""));
    if (!caret.Document)
        return caret;
    caret.Document->ParseDirty(reason);
    caret.Unit = caret.Document->CurrentUnit();
    if (!caret.Unit || !caret.Unit->HasTree())
        return caret;
    caret.Request.File =
        nodes::GlobalCodeNode::GetNode(std::static_pointer_cast<const syntax::CodeSourceUnit>(caret.Unit));
    caret.Request.Mapping = caret.Unit.get();
    // The name written through an alias is the alias itself.
    caret.Request.Flags = 0;
    return caret;
}

NodeUtils::ReferenceSearch SearchOf(PhpLanguageServer& server, WorkspaceProject& project) {
    NodeUtils::ReferenceSearch search;
    search.Project = &project;
    search.Workspace = &server.RootProject();
    search.IsExcluded = [&server](std::u16string_view path) { return server.IsSearchExclude(path); };
    // "--parallelism" bounds the pieces the search runs in at once.
    const int32_t parallelism = server.Options().Parallelism.value_or(0);
    search.Chunks = parallelism > 0 ? static_cast<std::size_t>(parallelism)
                                    : std::max<std::size_t>(1, std::thread::hardware_concurrency());
    return search;
}

} // namespace

bool RenameHandlers::IsRenameableKind(Kind kind) noexcept {
    switch (static_cast<int32_t>(kind) & 0x7FF & ~0x40) {
    case 1:   // global variable
    case 2:   // local variable
    case 8:   // function
    case 16:  // type
    case 32:  // constant
    case 128: // label
    case 514: // field
    case 520: // method
    case 544: // class constant
        return true;
    default:
        return false;
    }
}

void RenameHandlers::Register(PhpLanguageServer& server) {
    using lsp::protocol::PrepareRenameParams;
    using lsp::protocol::Range;
    using lsp::protocol::RenameParams;
    using lsp::protocol::WorkspaceEdit;
    PhpLanguageServer* self = &server;
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, PrepareRenameParams, std::optional<Range>>(
        server, u"textDocument/prepareRename",
        [self](const PrepareRenameParams& params, std::stop_token) { return ProcessPrepareRename(*self, params); }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, RenameParams, std::optional<WorkspaceEdit>>(
        server, u"textDocument/rename", [self](const RenameParams& params, std::stop_token token) {
            return ProcessRename(*self, params, std::move(token));
        }));
}

std::optional<lsp::protocol::Range>
RenameHandlers::ProcessPrepareRename(PhpLanguageServer& server, const lsp::protocol::PrepareRenameParams& params) {
    const std::u16string uri = params.TextDocument.Uri.value_or(u"");
    if (!InWorkspace(server, uri))
        return std::nullopt;
    Caret caret = CaretOf(server, params, u"textDocument/prepareRename");
    std::shared_ptr<const NodeUtils::ElementInfo> element;
    std::unique_ptr<refactoring::RefactoringTypeProvider> provider;
    if (!NodeUtils::TryResolveNodeAt(caret.Request, &server.RootProject(), element, provider))
        return std::nullopt;
    lsp::utils::SourceUnitView unit;
    if (!ProtocolSpanUtils::TryGetSourceUnit(element->FileNode().get(), unit) || !IsRenameableKind(element->NodeKind()))
        return std::nullopt;
    return ProtocolSpanUtils::ToProtocol(
        lsp::projection::TextMapping(*unit.Projection).MapToSourceRange(element->ElementSpan(), true));
}

std::optional<lsp::protocol::WorkspaceEdit> RenameHandlers::ProcessRename(PhpLanguageServer& server,
                                                                          const lsp::protocol::RenameParams& params,
                                                                          std::stop_token token) {
    const std::u16string uri = params.TextDocument.Uri.value_or(u"");
    if (!InWorkspace(server, uri))
        throw Failure(text::Utf16ToUtf8(lsp::utils::Resources::GetString(u"RefactoringNonUserCodeRename")));
    Caret caret = CaretOf(server, params, u"textDocument/rename");
    RefactoringUtils::RenameRequest request;
    request.Search = SearchOf(server, server.RootProject());
    request.Element = caret.Request;
    request.NewName = params.NewName;
    std::shared_ptr<codesense::parser::TokensBuffer> tokens = caret.Document ? caret.Document->TokensBuffer() : nullptr;
    request.Tokens = tokens.get();
    request.HasSyntaxErrors = [](const nodes::SemanticSourceUnit& unit) {
        const auto* parsed = dynamic_cast<const PhpSourceUnit*>(&unit);
        const std::shared_ptr<PhpTextDocument> document = parsed ? parsed->Document() : nullptr;
        return document && document->HasParseErrors();
    };
    try {
        std::optional<lsp::protocol::WorkspaceEdit> edit = RefactoringUtils::RenameSymbol(request);
        if (token.stop_requested())
            throw lsp::jsonrpc::OperationCanceledException();
        return edit;
    } catch (const lsp::jsonrpc::OperationCanceledException&) {
        throw;
    } catch (const lsp::helpers::ErrorResponseException&) {
        throw;
    } catch (const std::exception& failure) {
        throw Failure(failure.what());
    }
}

} // namespace quorvale::php::languageserver

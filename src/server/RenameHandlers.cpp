#include "server/RenameHandlers.h"

#include "jsonrpc/ErrorResponseException.h"
#include "jsonrpc/MethodDescriptor.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/TextMapping.h"
#include "protocol/RpcContext.h"
#include "refactoring/NodeReferenceExtensions.h"
#include "server/PhpLanguageServer.h"
#include "server/ReferencesHandlers.h"
#include "server/WorkspaceProject.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/NodeUtils.h"
#include "services/ProtocolSpanUtils.h"
#include "services/RefactoringUtils.h"
#include "services/Resources.h"
#include "support/ClientUri.h"
#include "support/OperationCanceledException.h"
#include "syntax/ast/Expressions.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"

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
NodeUtils::ElementRequest CaretOf(PhpLanguageServer& server, const lsp::protocol::TextDocumentPositionParams& params,
                                  std::u16string_view reason) {
    NodeUtils::ElementRequest request;
    request.Position = params.Position;
    std::shared_ptr<PhpSourceUnit> unit;
    ReferencesHandlers::TryGetElementRequest(server, params.TextDocument.Uri.value_or(u""), params.Position, reason,
                                             request, unit);
    // The name written through an alias is the alias itself.
    request.Flags = 0;
    return request;
}

// "__LINE__" and its kin are found as constants, yet PHP gives them their
// values: no name to rename. The name is enough: a use written so is always
// the magic constant.
bool IsMagicConstant(const NodeUtils::ElementInfo& element) {
    if (RefactoringUtils::BareKind(element.NodeKind()) != static_cast<int32_t>(Kind::Constant) ||
        !element.ElementName())
        return false;
    using Types = php::syntax::ast::PseudoConstUseTypes;
    for (int32_t type = static_cast<int32_t>(Types::Line); type <= static_cast<int32_t>(Types::Dir); ++type)
        if (text::EqualsIgnoreAsciiCase(*element.ElementName(), php::syntax::ast::PseudoConstUse::TypeToDefaultString(
                                                                    static_cast<Types>(type))))
            return true;
    return false;
}

// PHP calls "__construct" and its kin by their names: the rename refuses
// them, so they are not offered.
bool IsMagicMethod(const NodeUtils::ElementInfo& element) {
    return RefactoringUtils::BareKind(element.NodeKind()) == static_cast<int32_t>(Kind::Method) &&
           element.ElementName() && refactoring::NodeReferenceExtensions::IsMagicMethodName(*element.ElementName());
}

} // namespace

bool RenameHandlers::IsRenameableKind(Kind kind) noexcept {
    switch (RefactoringUtils::BareKind(kind)) {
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
    const NodeUtils::ElementRequest caret = CaretOf(server, params, u"textDocument/prepareRename");
    std::shared_ptr<const NodeUtils::ElementInfo> element;
    std::unique_ptr<refactoring::RefactoringTypeProvider> provider;
    if (!NodeUtils::TryResolveNodeAt(caret, &server.RootProject(), element, provider))
        return std::nullopt;
    lsp::utils::SourceUnitView unit;
    if (!ProtocolSpanUtils::TryGetSourceUnit(element->FileNode().get(), unit) || !IsRenameableKind(element->NodeKind()))
        return std::nullopt;
    // A name without a span of its own (self or static in a doc type) would
    // map to the file's first characters, and the editor would offer to
    // rename those.
    if (!element->ElementSpan().IsValid() || IsMagicConstant(*element) || IsMagicMethod(*element))
        return std::nullopt;
    // What the rename would refuse is not offered either.
    if (RefactoringUtils::IsBuiltInElement(*element, server.RootProject().Tables()))
        return std::nullopt;
    return ProtocolSpanUtils::ToProtocol(
        lsp::projection::TextMapping(*unit.Projection).MapToSourceRange(element->ElementSpan(), true));
}

bool RenameHandlers::HasSyntaxErrors(const nodes::SemanticSourceUnit& unit) {
    const auto* parsed = dynamic_cast<const PhpSourceUnit*>(&unit);
    const std::shared_ptr<PhpTextDocument> document = parsed ? parsed->Document() : nullptr;
    return document && document->HasParseErrors();
}

std::optional<lsp::protocol::WorkspaceEdit> RenameHandlers::ProcessRename(PhpLanguageServer& server,
                                                                          const lsp::protocol::RenameParams& params,
                                                                          std::stop_token token) {
    const std::u16string uri = params.TextDocument.Uri.value_or(u"");
    if (!InWorkspace(server, uri))
        throw Failure(text::Utf16ToUtf8(lsp::utils::Resources::GetString(u"RefactoringNonUserCodeRename")));
    ReferencesHandlers::ParseEditedDocuments(server, u"textDocument/rename");
    RefactoringUtils::RenameRequest request;
    request.Element = CaretOf(server, params, u"textDocument/rename");
    request.Search = ReferencesHandlers::SearchOf(server, server.RootProject());
    request.NewName = params.NewName;
    const std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(uri);
    std::shared_ptr<codesense::parser::TokensBuffer> tokens = document ? document->TokensBuffer() : nullptr;
    request.Tokens = tokens.get();
    const std::shared_ptr<const nodes::project::IFileInfo> file =
        server.RootProject().GetFile(lsp::textdocument::ClientUri(uri).ToString());
    request.File = file.get();
    request.HasSyntaxErrors = &RenameHandlers::HasSyntaxErrors;
    try {
        std::optional<lsp::protocol::WorkspaceEdit> edit = RefactoringUtils::RenameSymbol(request);
        if (token.stop_requested())
            throw lsp::jsonrpc::OperationCanceledException();
        return edit;
    } catch (const lsp::jsonrpc::OperationCanceledException&) {
        throw;
    } catch (const lsp::helpers::ErrorResponseException&) {
        throw;
    } catch (const ArgumentException& failure) {
        // The editor shows the refusal's own text; the parameter it names is
        // the engine's business.
        throw Failure(failure.Message().empty() ? failure.what() : failure.Message());
    } catch (const std::exception& failure) {
        throw Failure(failure.what());
    }
}

} // namespace quorvale::php::languageserver

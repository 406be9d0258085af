// The catalogue of the PHP server's own payloads and of the standard
// payloads only it uses. Its writing options take the self-writing types'
// reading entries from the common catalogue.
#pragma once

#include "jsonrpc/RegistrationParams.h"
#include "protocol/ApplyWorkspaceEditParams.h"
#include "protocol/CodeAction.h"
#include "protocol/CodeActionParams.h"
#include "protocol/CodeLens.h"
#include "protocol/CodeLensParams.h"
#include "protocol/CommonRpcContext.h"
#include "protocol/DidChangeWatchedFilesParams.h"
#include "protocol/DidChangeWatchedFilesRegistrationOptions.h"
#include "protocol/DidChangeWorkspaceFoldersParams.h"
#include "protocol/DocumentHighlight.h"
#include "protocol/DocumentOnTypeFormattingParams.h"
#include "protocol/DocumentRangeFormattingParams.h"
#include "protocol/DocumentSymbol.h"
#include "protocol/DocumentSymbolParams.h"
#include "protocol/ExecuteCommandParams.h"
#include "protocol/FoldingRange.h"
#include "protocol/FoldingRangeParams.h"
#include "protocol/ImplementationParams.h"
#include "protocol/InlayHint.h"
#include "protocol/InlayHintParams.h"
#include "protocol/LinkedEditingRangeParams.h"
#include "protocol/LinkedEditingRanges.h"
#include "protocol/OptionalVersionedTextDocumentIdentifier.h"
#include "protocol/Position.h"
#include "protocol/PrepareRenameParams.h"
#include "protocol/PrepareRenameResponse.h"
#include "protocol/RangeSpan.h"
#include "protocol/ReferenceParams.h"
#include "protocol/RenameParams.h"
#include "protocol/SelectionRange.h"
#include "protocol/SelectionRangeParams.h"
#include "protocol/SemanticTokens.h"
#include "protocol/SemanticTokensParams.h"
#include "protocol/SemanticTokensRangeParams.h"
#include "protocol/TextDocumentIdentifier.h"
#include "protocol/TypeDefinitionParams.h"
#include "protocol/WorkspaceFolder.h"
#include "protocol/WorkspaceSymbolParams.h"
#include "protocol/custom/ComposeInlineCompletionParams.h"
#include "protocol/custom/ComposeInlineCompletionResponse.h"
#include "protocol/custom/DidReadFileParams.h"
#include "protocol/custom/DiscoverTestsParams.h"
#include "protocol/custom/DiscoverTodosParams.h"
#include "protocol/custom/EditorOptions.h"
#include "protocol/custom/GetPhpArtifactsParams.h"
#include "protocol/custom/GetStubsResponse.h"
#include "protocol/custom/ImplementOverridesParams.h"
#include "protocol/custom/ImportClassParams.h"
#include "protocol/custom/InlineValue.h"
#include "protocol/custom/LoadStatusParams.h"
#include "protocol/custom/OnUnknownSymbolParams.h"
#include "protocol/custom/PhpArtifact.h"
#include "protocol/custom/PhpDocumentRangeFormattingParams.h"
#include "protocol/custom/QuillmindNamedPipeParams.h"
#include "protocol/custom/QuorvaleConventions.h"
#include "protocol/custom/QuorvaleNotifications.h"
#include "protocol/custom/ResolveInlineValuesParams.h"
#include "protocol/custom/ResolveTokenParams.h"
#include "protocol/custom/ResolveTokenResult.h"
#include "protocol/custom/TestCaseResult.h"
#include "protocol/custom/TodoLocation.h"
#include "protocol/custom/ValidateExpressionParams.h"

namespace quorvale::php::languageserver::protocol {

namespace lsp = quorvale::languageserver;

// Maps a C++ type known only at run time to its JSON type entry, for three sets of options that
// share one list of root types. Each option set receives RpcContext as its catalogue, and its
// GetTypeInfo calls back into the template here with itself as Options, so one type gets a
// separate lookup for reading, writing and default use. Naming RpcContext inside its own
// definition works because the option templates use the catalogue only in function bodies, which
// are instantiated when called for. A root type added to the list is therefore available to all
// three sets.
struct RpcContext {
    using ReadInstance = lsp::protocol::ReadOptions<RpcContext>;
    using WriteInstance = lsp::protocol::WriteOptions<RpcContext, lsp::jsonrpc::CommonRpcContext::ReadInstance>;
    using Default = lsp::protocol::DefaultOptions<RpcContext>;

    // Tries the groups from top to bottom and returns the first entry found; a null only means
    // that the next group is asked, and the last group's result is returned as it is. A vector is
    // a different type from its element, and so is each instance of a template, which is why
    // CodeLens and std::vector<CodeLens> are both listed. A lookup of std::vector<InlayHint>
    // passes the first two groups and ends in the third, while bool goes through to the last.
    // Unqualified names such as FoldingRange are looked up from this PHP namespace outward, not in
    // lsp::protocol.
    template <class Options>
    static const lsp::jsonrpc::JsonTypeInfo* GetTypeInfo(const std::type_info& type) {
        // Document identifiers, diagnostics and workspace messages.
        if (const lsp::jsonrpc::JsonTypeInfo* entry = lsp::jsonrpc::FindJsonRootType<
                Options, lsp::protocol::VersionedTextDocumentIdentifier, lsp::protocol::Diagnostic,
                lsp::protocol::DiagnosticSeverity, lsp::protocol::DiagnosticTag,
                std::vector<lsp::protocol::DiagnosticTag>, std::vector<lsp::protocol::Diagnostic>,
                lsp::protocol::FileChangeType, lsp::protocol::FileEvent, lsp::protocol::DidChangeWatchedFilesParams,
                lsp::protocol::WorkspaceFoldersChangeEvent, lsp::protocol::DidChangeWorkspaceFoldersParams,
                lsp::protocol::ExecuteCommandParams>(type))
            return entry;
        // Code actions and workspace edits.
        if (const lsp::jsonrpc::JsonTypeInfo* entry = lsp::jsonrpc::FindJsonRootType<
                Options, lsp::protocol::CodeActionParams, lsp::protocol::CodeActionContext,
                lsp::protocol::CodeActionTriggerKind, lsp::protocol::CodeAction, std::vector<lsp::protocol::CodeAction>,
                lsp::protocol::WorkspaceEdit, lsp::protocol::ApplyWorkspaceEditParams>(type))
            return entry;
        // Formatting, code lenses, inlay hints, semantic tokens, folding,
        // selection and linked editing.
        if (const lsp::jsonrpc::JsonTypeInfo* entry = lsp::jsonrpc::FindJsonRootType<
                Options, lsp::protocol::FormattingOptions, lsp::protocol::DocumentRangeFormattingParams,
                lsp::protocol::DocumentOnTypeFormattingParams, lsp::protocol::CodeLensParams, lsp::protocol::CodeLens,
                std::vector<lsp::protocol::CodeLens>, lsp::protocol::InlayHintParams, lsp::protocol::InlayHint,
                std::vector<lsp::protocol::InlayHint>, SemanticTokensParams, SemanticTokensRangeParams, SemanticTokens,
                FoldingRangeParams, FoldingRange, std::vector<FoldingRange>, SelectionRangeParams, SelectionRange,
                std::vector<SelectionRange>, lsp::protocol::LinkedEditingRangeParams,
                lsp::protocol::LinkedEditingRanges>(type))
            return entry;
        // Completion.
        if (const lsp::jsonrpc::JsonTypeInfo* entry =
                lsp::jsonrpc::FindJsonRootType<Options, lsp::protocol::CompletionParams, lsp::protocol::CompletionList,
                                               lsp::protocol::CompletionItem>(type))
            return entry;
        // Navigation, symbols, highlights and rename.
        if (const lsp::jsonrpc::JsonTypeInfo* entry = lsp::jsonrpc::FindJsonRootType<
                Options, lsp::protocol::TextDocumentPositionParams, lsp::protocol::TypeDefinitionParams,
                lsp::protocol::ImplementationParams, lsp::protocol::ReferenceParams, lsp::protocol::PrepareRenameParams,
                lsp::protocol::RenameParams, lsp::protocol::DocumentSymbolParams, lsp::protocol::WorkspaceSymbolParams,
                lsp::protocol::DocumentSymbol, std::vector<lsp::protocol::DocumentSymbol>,
                lsp::protocol::DocumentHighlight, std::vector<lsp::protocol::DocumentHighlight>,
                lsp::protocol::SymbolKind, lsp::protocol::SymbolTag, std::vector<lsp::protocol::SymbolTag>,
                std::vector<lsp::protocol::Location>, lsp::protocol::PrepareRenameResponse>(type))
            return entry;
        // Server-specific requests and notifications, the server's own included.
        namespace qv = lsp::protocol::custom;
        namespace phpqv = ::quorvale::php::languageserver::protocol::custom;
        if (const lsp::jsonrpc::JsonTypeInfo* entry = lsp::jsonrpc::FindJsonRootType<
                Options, phpqv::GetPhpArtifactsParams, std::vector<phpqv::PhpArtifact>, phpqv::GetStubsResponse,
                phpqv::QuorvaleConventions, phpqv::EditorOptions, phpqv::ImportClassParams,
                phpqv::ImplementOverridesParams, phpqv::ComposeInlineCompletionParams,
                phpqv::ComposeInlineCompletionResponse, qv::ResolveTokenParams, qv::ResolveTokenResult,
                qv::DiscoverTestsParams, std::vector<qv::TestCaseResult>, qv::DiscoverTodosParams,
                std::vector<qv::TodoLocation>, phpqv::ResolveInlineValuesParams, std::vector<phpqv::InlineValue>,
                qv::ValidateExpressionParams, phpqv::PhpDocumentRangeFormattingParams, qv::DidReadFileParams,
                phpqv::QuillmindNamedPipeParams, phpqv::QuorvaleNotifications::peekLocationsData, qv::LoadStatusParams,
                qv::OnUnknownSymbolParams>(type))
            return entry;
        // Root types are added here as their owners are built.
        return lsp::jsonrpc::FindJsonRootType<
            Options, lsp::protocol::Range, lsp::protocol::TextDocumentIdentifier, std::u16string,
            std::vector<std::u16string>, bool, int32_t, lsp::protocol::WorkspaceFolder,
            std::vector<lsp::protocol::WorkspaceFolder>,
            lsp::jsonrpc::RegistrationParams<lsp::protocol::DidChangeWatchedFilesRegistrationOptions>,
            lsp::jsonrpc::RegistrationParams<lsp::jsonrpc::AnyValue>>(type);
    }
};

} // namespace quorvale::php::languageserver::protocol

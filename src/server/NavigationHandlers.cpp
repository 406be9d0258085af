#include "server/NavigationHandlers.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/TextMapping.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "protocol/RpcContext.h"
#include "server/PhpLanguageServer.h"
#include "server/WorkspaceProject.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/NodeUtils.h"
#include "services/PhpArtifactsProvider.h"
#include "services/ProtocolSpanUtils.h"
#include "services/SelectionRangeProvider.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <algorithm>
#include <unordered_set>

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::MethodDescriptor;
using lsp::protocol::DocumentSymbol;
using lsp::protocol::SymbolInformation;
using lsp::protocol::custom::ResolveTokenResult;
using lsp::utils::NodeUtils;
using lsp::utils::ProtocolSpanUtils;
using lsp::utils::SourceUnitView;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;
using Kind = lsp::protocol::NodeKind;

std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && text::IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && text::IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::u16string Number(std::size_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The tree of an open document, parsed up to its newest text.
std::shared_ptr<PhpSourceUnit> ParsedUnit(PhpLanguageServer& server, std::u16string_view uri,
                                          std::u16string_view reason, std::shared_ptr<PhpTextDocument>* opened) {
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(uri);
    if (!document)
        return nullptr;
    document->ParseDirty(reason);
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    if (!unit || !unit->HasTree())
        return nullptr;
    if (opened)
        *opened = std::move(document);
    return unit;
}

SourceUnitView ViewOf(const PhpSourceUnit& unit) {
    // The unit maps its own text to the document, through the template's
    // projection when it has one.
    return SourceUnitView{&unit, &unit};
}

} // namespace

void NavigationHandlers::Register(PhpLanguageServer& server) {
    using lsp::protocol::DocumentSymbolParams;
    using lsp::protocol::WorkspaceSymbolParams;
    using lsp::protocol::custom::ResolveTokenParams;
    PhpLanguageServer* self = &server;
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, DocumentSymbolParams, std::vector<DocumentSymbol>>(
            server, u"textDocument/documentSymbol", [self](const DocumentSymbolParams& params, std::stop_token) {
                return ProcessDocumentSymbol(*self, params);
            }));
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, WorkspaceSymbolParams, std::vector<SymbolInformation>>(
            server, u"workspace/symbol", [self](const WorkspaceSymbolParams& params, std::stop_token) {
                return ProcessWorkspaceSymbol(*self, params);
            }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, protocol::SelectionRangeParams,
                                                            std::vector<protocol::SelectionRange>>(
        server, u"textDocument/selectionRange", [self](const protocol::SelectionRangeParams& params, std::stop_token) {
            return ProcessSelectionRange(*self, params);
        }));
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, ResolveTokenParams, std::optional<ResolveTokenResult>>(
            server, u"quorvale/resolveToken",
            [self](const ResolveTokenParams& params, std::stop_token) { return ProcessResolveToken(*self, params); }));
}

std::vector<DocumentSymbol>
NavigationHandlers::ProcessDocumentSymbol(PhpLanguageServer& server,
                                          const lsp::protocol::DocumentSymbolParams& params) {
    std::shared_ptr<PhpSourceUnit> unit =
        ParsedUnit(server, params.TextDocument.Uri.value_or(u""), u"textDocument/documentSymbol", nullptr);
    if (!unit)
        return {};
    return NodeUtils::GetDocumentSymbols(nodes::GlobalCodeNode::GetNode(*unit->Ast()));
}

std::vector<SymbolInformation>
NavigationHandlers::ProcessWorkspaceSymbol(PhpLanguageServer& server,
                                           const lsp::protocol::WorkspaceSymbolParams& params) {
    std::u16string_view query = Trim(params.Query ? std::u16string_view(*params.Query) : std::u16string_view());
    std::u16string_view memberOf;
    const bool member = query.find(u"::") != std::u16string_view::npos;
    if (member) {
        const std::size_t at = query.find(u"::");
        memberOf = Trim(query.substr(0, at));
        query = Trim(query.substr(at + 2));
    }
    int32_t mask = member ? (query.empty() ? 40 : 554) : (query.empty() ? 56 : 570);
    if (query.starts_with(u"$")) {
        query.remove_prefix(1);
        mask &= 0x207;
    }
    server.Log(3, u"workspace symbols: '" + std::u16string(query) + u"', memberOf: '" + std::u16string(memberOf) +
                      u"' ...");

    WorkspaceProject& project = server.RootProject();
    // The project, then its references, each table once.
    std::vector<const nodes::project::IReference*> tables{&project};
    std::vector<std::shared_ptr<const nodes::project::IReference>> held;
    std::unordered_set<const void*> seen{tables.front()};
    for (std::size_t i = 0; i < tables.size(); ++i)
        for (auto& reference : tables[i]->References())
            if (reference && seen.insert(reference.get()).second) {
                tables.push_back(reference.get());
                held.push_back(std::move(reference));
            }
    std::vector<std::shared_ptr<const nodes::INode>> found = server.SymbolIndex().Find(tables, mask, query, memberOf);
    server.Log(3, u"workspace symbols: " + Number(found.size()) + u".");

    std::shared_ptr<const nodes::environments::IPhpEnvironment> platform = project.Environment();
    std::vector<SymbolInformation> symbols;
    for (const auto& node : found) {
        const nodes::INodeWithSpan* withSpan = node->AsNodeWithSpan();
        std::shared_ptr<const nodes::INodeSpan> span = withSpan ? withSpan->NodeSpan() : nullptr;
        if (span && span->IsPseudoCode())
            continue;
        SymbolInformation symbol = NodeUtils::ToSymbolInformation(*node, platform.get());
        const std::u16string& uri = symbol.Location.Uri ? *symbol.Location.Uri : std::u16string();
        if (uri.empty() || (span && project.IsIgnoredFileName(span->FileName().View())) || server.IsSearchExclude(uri))
            continue;
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

std::vector<protocol::SelectionRange>
NavigationHandlers::ProcessSelectionRange(PhpLanguageServer& server, const protocol::SelectionRangeParams& params) {
    if (!params.Positions || params.Positions->empty())
        return {};
    std::shared_ptr<PhpTextDocument> document;
    std::shared_ptr<PhpSourceUnit> unit =
        ParsedUnit(server, params.TextDocument.Uri.value_or(u""), u"textDocument/selectionRange", &document);
    std::shared_ptr<text::snapshot::ITextSnap> snapshot = document ? document->Snapshot() : nullptr;
    if (!unit || !snapshot)
        return {};
    const std::u16string text = lsp::utils::TextSnapExtensions::GetText(*snapshot);
    auto projection = document->Projection();
    const std::vector<lsp::utils::PhpArtifactsProvider::PhpArtifact> artifacts =
        lsp::utils::PhpArtifactsProvider::GetPhpArtifacts(text, *snapshot, projection.get(),
                                                          document->TokensBuffer().get());
    std::vector<protocol::SelectionRange> answers;
    bool any = false;
    for (const lsp::protocol::Position& position : *params.Positions) {
        std::shared_ptr<protocol::SelectionRange> chain =
            lsp::utils::SelectionRangeProvider::Resolve(ViewOf(*unit), *snapshot, artifacts, position);
        any = any || chain;
        // Editors read the range of every answer: where nothing is selectable
        // the answer is the empty range at the position.
        answers.push_back(chain ? std::move(*chain)
                                : protocol::SelectionRange(lsp::protocol::Range(position, position)));
    }
    if (!any)
        answers.clear();
    return answers;
}

std::optional<ResolveTokenResult>
NavigationHandlers::ProcessResolveToken(PhpLanguageServer& server,
                                        const lsp::protocol::custom::ResolveTokenParams& params) {
    if (params.SourceCode)
        return NodeUtils::ResolveToken(*params.SourceCode, params.SourceCodeIsEval, params.Position);
    if (!params.TextDocument)
        throw ArgumentException("params");
    ResolveTokenResult fallback(syntax::Tokens::T_INLINE_HTML, syntax::TokenCategory::Html,
                                lsp::protocol::RangeSpan{0, -1}, params.Position.Line);
    std::shared_ptr<PhpTextDocument> document;
    std::shared_ptr<PhpSourceUnit> unit =
        ParsedUnit(server, params.TextDocument->Uri.value_or(u""), u"quorvale/resolveToken", &document);
    std::shared_ptr<codesense::parser::TokensBuffer> tokens = document ? document->TokensBuffer() : nullptr;
    if (!unit || !tokens)
        return fallback;
    const int32_t offset = lsp::projection::TextMapping(*unit).MapFromSource(
        ProtocolSpanUtils::ToLinePosition(params.Position), true, true);
    if (offset < 0)
        return fallback;
    std::optional<ResolveTokenResult> token = NodeUtils::ResolveToken(*tokens, offset);
    return token ? token : fallback;
}

} // namespace quorvale::php::languageserver

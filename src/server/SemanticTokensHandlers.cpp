/*
 * Answers the two semantic-token requests from the open document's current tree. Both handlers
 * meet in Resolve, which brings the parse up to date, picks the unit and its text mapping, turns
 * the optional range into a span of the PHP text and hands all of it to one shared provider. A
 * missing piece along the way gives nullopt rather than an error.
 */
#include "server/SemanticTokensHandlers.h"

#include "nodes/projection/TextProjectionExtensions.h"
#include "protocol/RpcContext.h"
#include "protocol/SemanticTokensParams.h"
#include "protocol/SemanticTokensRangeParams.h"
#include "server/PhpLanguageServer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/ProtocolSpanUtils.h"
#include "services/SemanticTokensProvider.h"

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::MethodDescriptor;
using lsp::utils::ProtocolSpanUtils;
using syntax::Span;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

// Built on the first call and then shared by both requests; the language makes that first
// construction thread-safe.
const lsp::services::SemanticTokensProvider& Provider() {
    static const lsp::services::SemanticTokensProvider provider;
    return provider;
}

} // namespace

void SemanticTokensHandlers::Register(PhpLanguageServer& server) {
    // The handlers keep this raw pointer, so the server must outlive the methods registered here.
    PhpLanguageServer* self = &server;
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, protocol::SemanticTokensParams,
                                                            std::optional<protocol::SemanticTokens>>(
        server, u"textDocument/semanticTokens/full",
        [self](const protocol::SemanticTokensParams& params, std::stop_token) {
            return Resolve(*self, params.TextDocument.Uri.value_or(u""), std::nullopt);
        }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, protocol::SemanticTokensRangeParams,
                                                            std::optional<protocol::SemanticTokens>>(
        server, u"textDocument/semanticTokens/range",
        [self](const protocol::SemanticTokensRangeParams& params, std::stop_token) {
            return Resolve(*self, params.TextDocument.Uri.value_or(u""), params.Range);
        }));
}

std::optional<protocol::SemanticTokens>
SemanticTokensHandlers::Resolve(PhpLanguageServer& server, std::u16string_view uri,
                                const std::optional<lsp::protocol::Range>& range) {
    const lsp::services::SemanticTokensProvider& provider = Provider();
    if (!provider.Enabled())
        return std::nullopt;
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(uri);
    if (!document)
        return std::nullopt;
    // Must come before CurrentUnit: the unit is taken only after pending edits have been parsed,
    // so tokens and offsets belong to the same text.
    document->ParseDirty(u"SemanticTokensProvider");
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    if (!unit || !unit->HasTree() || !unit->Ast())
        return std::nullopt;
    // Held in a local because `mapping` may refer to it until the return; without a projection the
    // unit itself serves as the mapping.
    const auto projection = unit->Projection();
    const lsp::projection::ITextProjection& mapping =
        projection ? *projection : static_cast<const lsp::projection::ITextProjection&>(*unit);
    // An invalid span stands for no limit, which is what the full request passes on.
    Span filter = Span::Invalid();
    if (range) {
        // The range is one of the source document; a Blade template's is
        // carried into its PHP text, and one that maps nowhere filters all.
        std::shared_ptr<const syntax::ILineBreaks> source = mapping.SourceSnapshot();
        if (!source)
            return std::nullopt;
        const int32_t start = ProtocolSpanUtils::GetPos(range->Start, *source);
        const int32_t end = ProtocolSpanUtils::GetPos(range->End, *source);
        filter = start <= end ? lsp::projection::TextProjectionExtensions::MapFromSourceDocument(
                                    mapping, Span::FromBounds(start, end))
                              : Span::Invalid();
        // An invalid span would lift the limit and return the whole document, so a reversed or
        // unmappable range becomes the empty span at 0.
        if (!filter.IsValid())
            filter = Span(0, 0);
    }
    return provider.ResolveTokens(*unit->Ast(), mapping, server.Options().PhpDocColorMode, filter);
}

} // namespace quorvale::php::languageserver

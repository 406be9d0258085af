/*
 * Answers signature help by registering a typed request handler on the server and resolving the
 * call at the caret from the document's tree and tokens. A request first brings the open
 * document's parse up to date, then takes the unit, the text and the tokens from it. The caret
 * becomes an offset in the current text and, tracked back, a position in the text the tree was
 * made from, as the two texts can differ. A missing piece ends the request with no result instead
 * of an error.
 */
#include "server/SignatureHelpHandlers.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/TrackingExtensions.h"
#include "protocol/RpcContext.h"
#include "server/PhpLanguageServer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/NodeUtils.h"
#include "services/ProtocolSpanUtils.h"

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::MethodDescriptor;
using lsp::protocol::SignatureHelp;
using lsp::protocol::TextDocumentPositionParams;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

} // namespace

void SignatureHelpHandlers::Register(PhpLanguageServer& server) {
    // The handler is kept after this call returns, so it captures a plain pointer; the server must
    // live as long as the handler can run.
    PhpLanguageServer* self = &server;
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, TextDocumentPositionParams, std::optional<SignatureHelp>>(
            server, u"textDocument/signatureHelp", [self](const TextDocumentPositionParams& params, std::stop_token) {
                return ProcessSignatureHelp(*self, params);
            }));
}

std::optional<SignatureHelp> SignatureHelpHandlers::ProcessSignatureHelp(PhpLanguageServer& server,
                                                                         const TextDocumentPositionParams& params) {
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(params.TextDocument.Uri.value_or(u""));
    if (!document)
        return std::nullopt;
    // A template's tokens are of its projected text, which editor positions
    // do not address.
    if (auto projection = document->Projection(); projection && projection->ProjectionMapping())
        return std::nullopt;
    // Parsing comes before the unit, text and tokens are fetched, so that pending edits are taken
    // in first.
    document->ParseDirty(u"textDocument/signatureHelp");
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    std::shared_ptr<text::snapshot::ITextSnap> content = document->ContentSnap();
    const nodes::GlobalCodeNode* file =
        unit && unit->HasTree() ? nodes::GlobalCodeNode::TryGetNode(*unit->Ast()) : nullptr;
    std::shared_ptr<codesense::parser::TokensBuffer> tokens = document->TokensBuffer();
    if (!file || !content || !tokens)
        return std::nullopt;
    const int32_t offset = lsp::utils::ProtocolSpanUtils::GetPos(params.Position, *content);
    // The end of the text is a valid caret place: with 10 characters, offset 10 passes and 11 does
    // not.
    if (offset < 0 || offset > content->TextLength())
        return std::nullopt;
    // The caret in the newest text that parsed, which the tree is of.
    const int32_t position =
        lsp::projection::TrackingExtensions::TrackPosition(offset, content, unit->TextSnapshot(), true, false);
    // The tokens go with the current offset, the tree with the tracked position; swapping the two
    // would look up the wrong call after an edit that did not parse.
    return lsp::utils::NodeUtils::ResolveSignature(file, *tokens, offset, position);
}

} // namespace quorvale::php::languageserver

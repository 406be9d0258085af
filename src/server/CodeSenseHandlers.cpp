/*
 * Three client requests are answered from the state of an open document: a composed completion at
 * the caret, inlay hints for a range, and the values to show at a debugger stop. Each handler
 * finds the document by its uri and answers with nothing when a piece it needs is absent. Client
 * positions come as line and character, so they are turned into offsets or spans before the work
 * starts. The handlers are static; what outlives a request here is the hint provider and the cache
 * of token buffers.
 */
#include "server/CodeSenseHandlers.h"

#include "codesense/compose/InlineCompose.h"
#include "codesense/debuginlines/InlineValuesResolver.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/SpanUtils.h"
#include "nodes/projection/TextMapping.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "protocol/RpcContext.h"
#include "server/ComposeTokensCache.h"
#include "server/PhpLanguageServer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/InlayHintProviderImpl.h"
#include "services/ProtocolSpanUtils.h"
#include "support/OperationCanceledException.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/TextUtils.h"
#include "text/Unicode.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using codesense::compose::InlineCompose;
using codesense::debuginlines::InlineValuesResolver;
using lsp::jsonrpc::MethodDescriptor;
using lsp::protocol::Position;
using lsp::utils::ProtocolSpanUtils;
using protocol::custom::ComposeInlineCompletionParams;
using protocol::custom::ComposeInlineCompletionResponse;
using protocol::custom::InlineValue;
using protocol::custom::QuorvaleInlineCompletion;
using protocol::custom::ResolveInlineValuesParams;
using syntax::Span;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

void ThrowIfCancelled(const std::stop_token& cancel) {
    if (cancel.stop_requested())
        throw lsp::jsonrpc::OperationCanceledException();
}

// Built on first use, which C++ guarantees to happen once even when pool threads arrive together;
// requests then share the one const instance.
const lsp::services::InlayHintProviderImpl& InlayHints() {
    static const lsp::services::InlayHintProviderImpl provider;
    return provider;
}

ComposeTokensCache& KeptComposeTokens() {
    static ComposeTokensCache cache;
    return cache;
}

std::u16string Trim(std::u16string_view text) {
    while (!text.empty() && text::IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && text::IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return std::u16string(text);
}

} // namespace

void CodeSenseHandlers::Register(PhpLanguageServer& server) {
    // The handlers keep this raw pointer, so the server has to live as long as its registered
    // methods can be called.
    PhpLanguageServer* self = &server;
    server.AddMethod(MethodDescriptor::CreateThreadPoolRequestHandler<Read, Write, ComposeInlineCompletionParams,
                                                                      std::optional<ComposeInlineCompletionResponse>>(
        server, u"quorvale/composeInlineCompletion",
        [self](const ComposeInlineCompletionParams& params, std::stop_token cancel) {
            return ComposeInlineCompletion(*self, params, std::move(cancel));
        }));
    // The pause is read from the options once, here, so changing the option later does not alter
    // the registered handler.
    server.AddMethod(MethodDescriptor::CreateThreadPoolRequestHandler<Read, Write, lsp::protocol::InlayHintParams,
                                                                      std::vector<lsp::protocol::InlayHint>>(
        server, u"textDocument/inlayHint",
        [self](const lsp::protocol::InlayHintParams& params, std::stop_token cancel) {
            return ProcessInlayHints(*self, params, std::move(cancel));
        },
        std::chrono::milliseconds(server.Options().InlayHintPauseMilliseconds)));
    // This handler ignores its stop token, so a request once started runs to its end.
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, ResolveInlineValuesParams, std::vector<InlineValue>>(
            server, u"quorvale/resolveAutos", [self](const ResolveInlineValuesParams& params, std::stop_token) {
                return ProcessInlineValues(*self, params);
            }));
}

std::optional<ComposeInlineCompletionResponse>
CodeSenseHandlers::ComposeInlineCompletion(PhpLanguageServer& server, const ComposeInlineCompletionParams& params,
                                           std::stop_token cancel) {
    ThrowIfCancelled(cancel);
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(params.TextDocument.Uri.value_or(u""));
    if (!document)
        return std::nullopt;
    // The bounds check, the tokens and the item share this one snapshot; fetching the content
    // again further down could mix two versions of the text.
    std::shared_ptr<text::snapshot::ITextSnap> content = document->ContentSnap();
    if (!content)
        return std::nullopt;
    const auto projection = document->Projection();
    // With a projection the client's position goes through its mapping to reach the PHP text;
    // otherwise line and character give the offset directly. An offset equal to the text length is
    // accepted below, as the caret may stand at the very end.
    const int32_t offset =
        projection && projection->ProjectionMapping()
            ? lsp::projection::TextMapping(*document).MapFromSource(
                  text::LinePosition(params.Position.Line, params.Position.Character), true, false)
            : lsp::utils::SpanUtils::GetPos(params.Position.Line, params.Position.Character, *content);
    if (offset < 0 || offset > content->TextLength())
        return std::nullopt;

    // The document's own buffer serves the loop thread alone: this one is
    // private, over the text the offset was taken in, and lexed only as far
    // as the caret's line.
    std::shared_ptr<codesense::parser::TokensBuffer> tokens = KeptComposeTokens().Take(document, content);
    const std::u16string fileName = document->Uri().ToString();
    std::shared_ptr<const WorkspaceProject::Folder> folder = server.RootProject().FolderForDocument(fileName);
    // Kept in a named string because the optional below holds just a view of it. Without a folder
    // the composer gets no value, not an empty path.
    const std::u16string folderPath = folder ? folder->Uri().ToString() : std::u16string();
    std::u16string composed;
    const bool done = InlineCompose::TryCompose(
        *tokens, offset, fileName, folder ? std::optional<std::u16string_view>(folderPath) : std::nullopt, composed);
    std::optional<QuorvaleInlineCompletion> item;
    if (done)
        item = CreateItem(composed, params.Position, *content);
    // The buffer goes back before the two exits below, so neither a cancelled request nor one
    // without an item withholds it from the cache. For the same reason the outcome of TryCompose
    // is stored first and acted on afterwards.
    KeptComposeTokens().Give(document, std::move(tokens));
    // TryCompose takes no token, so a stop requested while composing is noticed here and the
    // finished result is dropped.
    ThrowIfCancelled(cancel);
    if (!item)
        return std::nullopt;
    ComposeInlineCompletionResponse response;
    response.Suggestions = std::vector<QuorvaleInlineCompletion>{std::move(*item)};
    return response;
}

std::vector<lsp::protocol::InlayHint> CodeSenseHandlers::ProcessInlayHints(PhpLanguageServer& server,
                                                                           const lsp::protocol::InlayHintParams& params,
                                                                           std::stop_token cancel) {
    ThrowIfCancelled(cancel);
    std::vector<lsp::protocol::InlayHint> hints;
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(params.TextDocument.Uri.value_or(u""));
    if (!document)
        return hints;
    // Comes before the unit is fetched; in the other order the hints could be built from the tree
    // of an earlier text.
    document->ParseDirty(u"textDocument/inlayHint");
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    std::shared_ptr<text::snapshot::ITextSnap> text = unit ? unit->TextSnapshot() : nullptr;
    std::shared_ptr<const syntax::ILineBreaks> source = document->SourceSnapshot();
    if (!unit || !unit->HasTree() || !text || !source)
        return hints;
    const nodes::GlobalCodeNode* file = nodes::GlobalCodeNode::TryGetNode(*unit->Ast());
    if (!file)
        return hints;
    const auto projection = unit->Projection();
    const lsp::projection::ITextProjection& mapping =
        projection ? *projection : static_cast<const lsp::projection::ITextProjection&>(*unit);
    // The range of the live text, in the PHP text the tree was parsed from;
    // the whole text when it does not map there.
    const int32_t start = ProtocolSpanUtils::GetPos(params.Range.Start, *source);
    const int32_t end = ProtocolSpanUtils::GetPos(params.Range.End, *source);
    // A reversed range is not mapped: a start of 40 and an end of 25 give an invalid span, and the
    // whole text is used instead.
    Span span =
        start <= end
            ? lsp::projection::TextProjectionExtensions::MapFromSourceDocument(mapping, Span::FromBounds(start, end))
            : Span::Invalid();
    if (!span.IsValid())
        span = Span(0, text->TextLength());
    return InlayHints().GetInlayHints(*file, span, mapping, params.Range, server.InlayHintFlags(), std::move(cancel),
                                      server.Options().InlayHintInsertOnDoubleClick);
}

std::optional<QuorvaleInlineCompletion> CodeSenseHandlers::CreateItem(std::u16string_view text, Position position,
                                                                      const text::snapshot::ITextSnap& snapshot) {
    if (text.empty() || position.Line < 0 || position.Line > snapshot.Count())
        return std::nullopt;
    const Span span = syntax::TextUtils::GetLineSpan(snapshot, position.Line);
    // One line is read, not the whole text.
    const auto* plain = dynamic_cast<const text::snapshot::TextSnap*>(&snapshot);
    const std::u16string lineText =
        plain ? plain->GetText(span)
              : syntax::TextUtils::Substring(lsp::utils::TextSnapExtensions::GetText(snapshot), span);
    std::u16string_view line = lineText;
    // The line break is cut off so that the caret cannot land behind it and the matches below stay
    // within the line.
    while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r'))
        line.remove_suffix(1);
    // The character is brought into the line: -3 becomes 0, and 50 on a line of 12 becomes 12. The
    // lower bound is applied before the cast, which would turn a negative number into a huge one.
    const std::size_t caret =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(position.Character, 0)), line.size());
    const std::u16string_view typed = line.substr(0, caret);
    const std::u16string_view rest = line.substr(caret);
    std::size_t overlap = 0;
    // The longest match has to win: with "aa" typed and the text "aab", replacing a single "a"
    // would leave the other in front and yield "aaab".
    for (std::size_t n = text.size(); n > 0 && overlap == 0; --n)
        if (typed.ends_with(text.substr(0, n)))
            overlap = n;
    std::size_t trailing = 0;
    // The search begins after the part already matched, so no character of the text counts twice.
    // When the whole text is already typed, the loop does not run.
    for (std::size_t n = text.size() - overlap; n > 0 && trailing == 0; --n)
        if (rest.starts_with(text.substr(overlap, n)))
            trailing = n;
    QuorvaleInlineCompletion item;
    item.Value = std::u16string(text);
    // Take a line of four spaces and "$value;", the caret at 8 and the text "$value = 1". Before
    // the caret "$val" gives an overlap of 4, after it "ue" gives a trailing of 2, so the range
    // starts at 4 with length 6. The item holds the full text because it replaces that range.
    const Position start(position.Line, static_cast<int32_t>(caret - overlap));
    item.Range = lsp::protocol::Range(start, static_cast<int32_t>(overlap + trailing));
    return item;
}

std::vector<InlineValue> CodeSenseHandlers::ProcessInlineValues(PhpLanguageServer& server,
                                                                const ResolveInlineValuesParams& params) {
    std::vector<InlineValue> values;
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(params.uri.value_or(u""));
    if (!document)
        return values;
    // No parse is forced here, so the answer rests on the unit as it stands, with the tree and the
    // line map taken from that same unit.
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    std::shared_ptr<const syntax::ILineBreaks> lines = unit ? unit->LineMap() : nullptr;
    if (!unit || !unit->HasTree() || !lines)
        return values;
    // The debugger's line may be one of a text edited since the stop.
    const int32_t line = params.position.Line;
    if (line < 0 || line > lines->Count())
        return values;
    const Span stop = InlineValuesResolver::GetStopRange(*lines, line);
    syntax::ast::GlobalCode* root = unit->Ast();
    // Stays null when no function scope is found for the stop, and the resolver then starts from
    // the root of the file.
    syntax::ast::LangElement* scope = nullptr;
    if (const nodes::GlobalCodeNode* file = nodes::GlobalCodeNode::TryGetNode(*root))
        scope = InlineValuesResolver::ResolveFunctionScope(*file, stop);
    InlineValuesResolver resolver(scope ? scope : root, stop);
    resolver.AddCallback([&](const InlineValuesResolver::InlineValue& value) {
        if (!InlineValuesResolver::IsShown(value))
            return;
        InlineValue item;
        // The span lies in the text the tree was parsed from, so the unit's own line map converts
        // it, not one of the live document.
        item.range = ProtocolSpanUtils::ToRange(value.ValueSpan, *lines);
        item.expression = Trim(value.EvalExpression);
        values.push_back(std::move(item));
    });
    resolver.Run();
    return values;
}

} // namespace quorvale::php::languageserver

/*
 * Builds a linked editing session from the local variable at a position, then answers later
 * requests from it without resolving the variable again. CreateSession keeps the spans together
 * with the snapshot they were measured on. IsAppliableTo and GetEditingRanges carry those spans
 * from that snapshot to the text they are given and leave the session unchanged, so tracking
 * starts from the first snapshot each time. A session without a snapshot is the result wherever
 * creation fails.
 */
#include "server/LinkedEditingSession.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "nodes/projection/TrackingExtensions.h"
#include "server/PhpLanguageServer.h"
#include "server/ReferencesHandlers.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/NodeUtils.h"
#include "services/ProtocolSpanUtils.h"
#include "text/Unicode.h"

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::projection::TrackingExtensions;
using lsp::utils::NodeUtils;
using lsp::utils::ProtocolSpanUtils;

} // namespace

LinkedEditingSession::LinkedEditingSession(Snapshot snapshot, syntax::Span element,
                                           std::vector<syntax::Span> references, std::u16string fileName)
    : snapshot_(std::move(snapshot)), element_(element), references_(std::move(references)),
      fileName_(std::move(fileName)) {}

LinkedEditingSession LinkedEditingSession::CreateSession(PhpLanguageServer& server, WorkspaceProject& project,
                                                         const lsp::protocol::LinkedEditingRangeParams& params) {
    NodeUtils::ElementRequest request;
    std::shared_ptr<PhpSourceUnit> unit;
    if (!ReferencesHandlers::TryGetElementRequest(server, params.TextDocument.Uri.value_or(u""), params.Position,
                                                  u"textDocument/linkedEditingRange", request, unit))
        return {};
    std::shared_ptr<const NodeUtils::ElementInfo> element;
    // The search stays within the file and accepts local variables only; for other elements no
    // element comes back and the session is empty.
    const std::vector<NodeUtils::NodeReference> references = NodeUtils::ResolveReferences(
        ReferencesHandlers::SearchOf(server, project), request, NodeUtils::FileScope,
        [](const NodeUtils::ElementInfo& info) { return info.NodeKind() == lsp::protocol::NodeKind::LocalVariable; },
        element);
    if (!element)
        return {};
    // A template's variables stand in generated PHP: their places in the
    // template are no text the editor could link.
    const auto* source = dynamic_cast<const PhpSourceUnit*>(element->FileNode()->Root().ContainingSourceUnit());
    if (!source || source->ProjectionMapping())
        return {};
    std::vector<syntax::Span> spans;
    spans.reserve(references.size());
    for (const auto& reference : references)
        spans.push_back(reference.Span());
    // The spans must be paired with the snapshot of the unit they came from, since later tracking
    // starts there. The file path kept here is what IsAppliableTo compares with the document's URI
    // text.
    return LinkedEditingSession(source->TextSnapshot(), element->ElementSpan(), std::move(spans),
                                std::u16string(source->FilePath()));
}

bool LinkedEditingSession::IsAppliableTo(const PhpTextDocument& document, lsp::protocol::Position position) const {
    return IsAppliableTo(document.Uri().ToString(), document.ContentSnap(), position);
}

bool LinkedEditingSession::IsAppliableTo(std::u16string_view uri, const Snapshot& current,
                                         lsp::protocol::Position position) const {
    if (IsEmpty() || !current || uri != fileName_)
        return false;
    const syntax::Span span = TrackingExtensions::TrackSpan(element_, snapshot_, current);
    const int32_t offset = ProtocolSpanUtils::GetPos(position, *current);
    // The range test comes before the substring below. With a span from 10 to 14, offset 14 still
    // counts, so typing at the end of the name goes on; 15 does not.
    if (!span.IsValid() || span.Start() < 0 || span.End() > current->TextLength() || offset < span.Start() ||
        offset > span.End())
        return false;
    const std::u16string text = lsp::utils::TextSnapExtensions::GetText(*current);
    if (static_cast<std::size_t>(span.End()) > text.size())
        return false;
    return IsTrackedVariableName(std::u16string_view(text).substr(static_cast<std::size_t>(span.Start()),
                                                                  static_cast<std::size_t>(span.Length())));
}

// Checks characters only, not where they stand, so a half-typed name keeps the session: "$", "$1a"
// and "" pass, while "$a b" fails on the space.
bool LinkedEditingSession::IsTrackedVariableName(std::u16string_view text) {
    if (text.starts_with(u'$'))
        text.remove_prefix(1);
    for (char16_t c : text)
        if (c != u'_' && !text::IsLetter(c) && !text::IsDecimalDigit(c))
            return false;
    return true;
}

std::optional<lsp::protocol::LinkedEditingRanges>
LinkedEditingSession::GetEditingRanges(const Snapshot& snapshot) const {
    if (IsEmpty() || !snapshot)
        return std::nullopt;
    lsp::protocol::LinkedEditingRanges ranges;
    // The list is created before the loop, so a session whose places were all removed answers with
    // an empty list, which differs from the null answer of an empty session.
    ranges.ranges.emplace();
    for (const syntax::Span& reference : references_) {
        const syntax::Span span = TrackingExtensions::TrackSpan(reference, snapshot_, snapshot);
        // A place an edit removed is no longer linked.
        if (span.IsValid() && span.End() <= snapshot->TextLength())
            ranges.ranges->push_back(ProtocolSpanUtils::ToRange(span, *snapshot));
    }
    return ranges;
}

} // namespace quorvale::php::languageserver

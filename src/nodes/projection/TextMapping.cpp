/*
 * Carries editor positions across the edits made since the projection was built. The artifacts
 * count offsets in the snapshots the projection holds, while the editor speaks of the newest text,
 * so a position coming in is tracked back before it is mapped and one going out is mapped first
 * and tracked forward afterwards. When the projection holds only line tables there is nothing to
 * track, and results refer to the texts it was built from.
 */
#include "nodes/projection/TextMapping.h"

#include "nodes/projection/SpanUtils.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "nodes/projection/TrackingExtensions.h"

namespace quorvale::languageserver::projection {

using php::syntax::Span;
using text::snapshot::ITextSnap;
using utils::SpanUtils;

int32_t TextMapping::MapFromSource(text::LinePosition position, bool toLatest, bool inclusive) const {
    auto sourceLines = projection_->SourceSnapshot();
    if (!sourceLines)
        return -1;
    std::shared_ptr<const ITextSnap> source = TrackingExtensions::AsSnapshot(sourceLines);
    std::shared_ptr<const ITextSnap> newest = source ? TrackingExtensions::GetLatestSnapshot(source) : nullptr;
    // The line and character are read against the newest text, since the same line may start at
    // another offset in the older snapshot.
    int32_t offset = SpanUtils::GetPos(position, newest ? *newest : *sourceLines);
    // Without artifacts source and content are the same text, so the newest offset is already the
    // answer and must not be tracked back.
    if (!projection_->ProjectionMapping() && toLatest)
        return offset;
    // From here on the offset belongs to the projection's own source snapshot, the one the
    // artifacts describe.
    if (source)
        offset = TrackingExtensions::TrackPosition(offset, newest, source);
    int32_t result = -1;
    // Tracking can give a negative offset, and a projection without artifacts would hand it
    // through as a success, hence the test before mapping.
    if (offset < 0 || !TextProjectionExtensions::TryMapFromSource(*projection_, offset, inclusive, result))
        return -1;
    if (toLatest) {
        // If the content is no snapshot, the result stays an offset of the content the projection
        // was built with.
        if (auto content = TrackingExtensions::AsSnapshot(projection_->ContentSnapshot()))
            result = TrackingExtensions::TrackPosition(result, content, TrackingExtensions::GetLatestSnapshot(content));
    }
    return result;
}

text::LinePosition TextMapping::MapToSourcePosition(int32_t offset) const {
    int32_t mapped = 0;
    auto sourceLines = projection_->SourceSnapshot();
    // The mapping is exclusive here, so an offset at the first or last edge of a copied piece
    // gives the default position. The bound is checked against the held source, before tracking,
    // because that is the text the mapped offset belongs to.
    if (!sourceLines || !TextProjectionExtensions::TryMapToSource(*projection_, offset, false, mapped) || mapped < 0 ||
        mapped > sourceLines->TextLength())
        return text::LinePosition();
    if (auto source = TrackingExtensions::AsSnapshot(sourceLines)) {
        auto latest = TrackingExtensions::GetLatestSnapshot(source);
        int32_t tracked = TrackingExtensions::TrackPosition(mapped, source, latest);
        return tracked < 0 ? text::LinePosition() : SpanUtils::ToLinePosition(tracked, *latest);
    }
    return SpanUtils::ToLinePosition(mapped, *sourceLines);
}

std::optional<text::LinePosition> TextMapping::TryMapToSourcePosition(int32_t offset) const {
    int32_t mapped = 0;
    auto sourceLines = projection_->SourceSnapshot();
    // Unlike the method above this maps inclusively, so both edges of a piece count; where two
    // copies touch, the artifact listed first wins.
    if (!sourceLines || offset < 0 || !TextProjectionExtensions::TryMapToSource(*projection_, offset, true, mapped) ||
        mapped < 0 || mapped > sourceLines->TextLength())
        return std::nullopt;
    if (auto source = TrackingExtensions::AsSnapshot(sourceLines)) {
        auto latest = TrackingExtensions::GetLatestSnapshot(source);
        const int32_t tracked = TrackingExtensions::TrackPosition(mapped, source, latest);
        if (tracked < 0)
            return std::nullopt;
        return SpanUtils::ToLinePosition(tracked, *latest);
    }
    return SpanUtils::ToLinePosition(mapped, *sourceLines);
}

text::LineRange TextMapping::MapToSourceRange(Span span, bool inclusive, bool loseInside) const {
    Span mapped;
    auto sourceLines = projection_->SourceSnapshot();
    if (!sourceLines || !TrackingExtensions::TryMapToSource(*projection_, span, inclusive, mapped) ||
        mapped.End() > sourceLines->TextLength())
        return text::LineRange();
    if (auto source = TrackingExtensions::AsSnapshot(sourceLines)) {
        auto latest = TrackingExtensions::GetLatestSnapshot(source);
        // `loseInside` matters only on this path; with a bare line table the mapped span is
        // converted as it is.
        return SpanUtils::ToLineRange(TrackingExtensions::TrackSpan(mapped, source, latest, true, loseInside), *latest);
    }
    return SpanUtils::ToLineRange(mapped, *sourceLines);
}

} // namespace quorvale::languageserver::projection

/*
 * Translates offsets between a source text and its projected content by walking the artifacts in
 * list order. The two basic searches are pure arithmetic on the held texts and pass an offset
 * through unchanged when there is no artifact list. The document-level methods wrap them with
 * tracking: source spans are brought back from the newest snapshot before mapping, and mapped
 * results are carried forward to it before they become lines. A third search finds the nearest
 * piece and serves as the fallback for spans that do not map exactly.
 */
#include "nodes/projection/TextProjectionExtensions.h"

#include "nodes/projection/SpanUtils.h"
#include "nodes/projection/TrackingExtensions.h"

#include <limits>

namespace quorvale::languageserver::projection {

using php::syntax::Span;
using text::snapshot::ITextSnap;
using utils::SpanUtils;

bool TextProjectionExtensions::TryMapFromSource(const ITextProjection& projection, int32_t position, bool inclusive,
                                                int32_t& result) {
    auto mapping = projection.ProjectionMapping();
    if (!mapping) {
        result = position;
        return true;
    }
    for (const ProjectionArtifact& artifact : *mapping) {
        Span content = artifact.ContentSpan;
        // With content 10 to 15 copied to 100, position 12 gives 102 and position 10 gives 100,
        // while 15 gives 105 only when inclusive. If two pieces touch, the inclusive form assigns
        // the shared point to the end of the earlier one.
        if ((position >= content.Start() && position < content.End()) || (inclusive && position == content.End())) {
            result = artifact.ProjectedStart + (position - content.Start());
            return true;
        }
    }
    result = -1;
    return false;
}

bool TextProjectionExtensions::TryMapToSource(const ITextProjection& projection, int32_t position, bool inclusive,
                                              int32_t& result) {
    auto mapping = projection.ProjectionMapping();
    if (!mapping) {
        result = position;
        return true;
    }
    for (const ProjectionArtifact& artifact : *mapping) {
        int32_t d = position - artifact.ProjectedStart;
        int32_t length = artifact.ContentSpan.Length();
        // The exclusive form leaves out both edges, whereas the opposite direction leaves out only
        // the end. For content 10 to 15 copied to 100, offset 103 gives 13 either way, but 100 and
        // 105 map to 10 and 15 only when inclusive. An empty piece can therefore match only
        // inclusively.
        if (inclusive ? (d >= 0 && d <= length) : (d > 0 && d < length)) {
            result = artifact.ContentSpan.Start() + d;
            return true;
        }
    }
    result = -1;
    return false;
}

// A position between pieces snaps to the nearer edge of the closest one. With contents 10 to 15
// copied to 100 and 30 to 35 copied to 200, position 18 is 3 away from the first and 12 from the
// second and gives 105; position 28 gives 200.
bool TextProjectionExtensions::MapFromSourceToClosestContentPoint(const ITextProjection& projection, int32_t position,
                                                                  int32_t& result) {
    auto mapping = projection.ProjectionMapping();
    if (!mapping) {
        result = position;
        return true;
    }
    result = -1;
    int32_t best = std::numeric_limits<int32_t>::max();
    for (const ProjectionArtifact& artifact : *mapping) {
        Span content = artifact.ContentSpan;
        if (position >= content.Start() && position <= content.End()) {
            result = artifact.ProjectedStart + (position - content.Start());
            return true;
        }
        if (content.End() < position) {
            int32_t distance = position - content.End();
            // The strict comparison keeps the piece listed first when two are equally near.
            if (distance > 0 && distance < best) {
                best = distance;
                result = artifact.ProjectedStart + content.Length();
            }
        } else {
            int32_t distance = content.Start() - position;
            if (distance > 0 && distance < best) {
                best = distance;
                result = artifact.ProjectedStart;
            }
        }
    }
    // An empty artifact list leaves -1 in place and so reports failure, unlike an absent list,
    // which maps every position to itself.
    return result >= 0;
}

bool TextProjectionExtensions::HasSourceSnapshot(const ITextProjection& projection,
                                                 std::shared_ptr<const ITextSnap>& snapshot) {
    snapshot = TrackingExtensions::AsSnapshot(projection.SourceSnapshot());
    return snapshot != nullptr;
}

Span TextProjectionExtensions::MapFromSourceDocument(const ITextProjection& projection, Span span) {
    std::shared_ptr<const ITextSnap> source;
    // The span arrives in terms of the newest source text, so it is tracked back to the snapshot
    // the artifacts were made from. Without a snapshot it is used as given.
    if (HasSourceSnapshot(projection, source))
        span = TrackingExtensions::TrackSpan(span, TrackingExtensions::GetLatestSnapshot(source), source);
    if (!span.IsValid())
        return Span::Invalid();
    Span result;
    if (TrackingExtensions::TryMapFromSource(projection, span, result))
        return result;
    int32_t start = 0;
    int32_t end = 0;
    // Each end may snap to a different piece. If the copies stand in another order than their
    // sources, the start can land behind the end, and such a pair is rejected rather than turned
    // into a span.
    if (MapFromSourceToClosestContentPoint(projection, span.Start(), start) &&
        MapFromSourceToClosestContentPoint(projection, span.End(), end) && start <= end)
        return Span::FromBounds(start, end);
    return Span::Invalid();
}

text::LineRange TextProjectionExtensions::MapToSourceDocumentRange(const ITextProjection& projection, Span span,
                                                                   bool inclusive) {
    Span mapped;
    if (!TrackingExtensions::TryMapToSource(projection, span, inclusive, mapped) || mapped.Start() < 0 ||
        mapped.Length() < 0)
        return text::LineRange();
    std::shared_ptr<const ITextSnap> source;
    if (HasSourceSnapshot(projection, source)) {
        // A projection without artifacts returns the span unchanged, so its end can exceed the
        // source; this is tested before tracking, while the offsets still belong to this snapshot.
        if (mapped.End() > source->TextLength())
            return text::LineRange();
        auto latest = TrackingExtensions::GetLatestSnapshot(source);
        Span tracked = TrackingExtensions::TrackSpan(mapped, source, latest);
        return SpanUtils::ToLineRange(tracked, *latest);
    }
    // With only a line table the range refers to the source as it was when projected, not to its
    // newest text.
    auto lines = projection.SourceSnapshot();
    return lines ? SpanUtils::ToLineRange(mapped, *lines) : text::LineRange();
}

text::LinePosition TextProjectionExtensions::MapToSourceDocumentPosition(const ITextProjection& projection,
                                                                         int32_t position, bool inclusive) {
    int32_t mapped = 0;
    // Failure gives the default position, so callers cannot tell it from a result that really is
    // that position.
    if (!TryMapToSource(projection, position, inclusive, mapped) || mapped < 0)
        return text::LinePosition();
    std::shared_ptr<const ITextSnap> source;
    if (HasSourceSnapshot(projection, source)) {
        if (mapped > source->TextLength())
            return text::LinePosition();
        auto latest = TrackingExtensions::GetLatestSnapshot(source);
        int32_t tracked = TrackingExtensions::TrackPosition(mapped, source, latest, true, true);
        // A position that tracking could not carry over is dropped here; converting it would yield
        // a line of -1 instead of the default position.
        if (tracked < 0)
            return text::LinePosition();
        return SpanUtils::ToLinePosition(tracked, *latest);
    }
    auto lines = projection.SourceSnapshot();
    return lines ? SpanUtils::ToLinePosition(mapped, *lines) : text::LinePosition();
}

} // namespace quorvale::languageserver::projection

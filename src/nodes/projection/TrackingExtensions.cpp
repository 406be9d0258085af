/*
 * Moves spans and positions between snapshots of one buffer, and spans between a projection's
 * source and its content. Tracking first settles the cases with nothing to do, then checks the
 * input against the old snapshot and leaves the edit arithmetic to TextSnapSpanOperations. Mapping
 * sends the two ends of a span separately through TextProjectionExtensions and succeeds only when
 * both ends map.
 */
#include "nodes/projection/TrackingExtensions.h"

#include "nodes/projection/TextProjectionExtensions.h"
#include "text/Exceptions.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"
#include "text/TextSnapSpanOperations.h"

#include <algorithm>

namespace quorvale::languageserver::projection {

using php::syntax::Span;
using text::snapshot::ITextSnap;
using text::snapshot::ReadOnlyTextSnap;
using text::snapshot::TextSnap;
using text::tracking::TextSnapPosition;
using text::tracking::TextSnapSpan;
using text::tracking::TextSnapSpanOperations;

std::shared_ptr<const ITextSnap>
TrackingExtensions::AsSnapshot(const std::shared_ptr<const php::syntax::ILineBreaks>& lines) {
    // A null table fails both casts and gives null. Other line tables, such as a detached copy of
    // the line breaks, are refused here because they carry no text.
    if (dynamic_cast<const TextSnap*>(lines.get()) == nullptr &&
        dynamic_cast<const ReadOnlyTextSnap*>(lines.get()) == nullptr)
        return nullptr;
    return std::static_pointer_cast<const ITextSnap>(std::dynamic_pointer_cast<const ITextSnap>(lines));
}

std::shared_ptr<const ITextSnap>
TrackingExtensions::GetLatestSnapshot(const std::shared_ptr<const ITextSnap>& snapshot) {
    const auto* plain = dynamic_cast<const TextSnap*>(snapshot.get());
    // A null or read-only snapshot also leaves by this return, since the cast gives null for it.
    if (plain == nullptr || plain->Next() == nullptr)
        return snapshot;
    std::shared_ptr<ITextSnap> latest;
    // The owner may be gone (a closed document): then this is the newest text
    // anyone can reach.
    const auto* owner = plain->Owner();
    if (owner == nullptr || !owner->TryGetLatestSnapshot(latest))
        return snapshot;
    return latest;
}

namespace {

// Both snapshots must be of one chain; false when nothing is to be tracked.
bool NeedsTracking(const std::shared_ptr<const ITextSnap>& from, const std::shared_ptr<const ITextSnap>& to) {
    // Missing or identical snapshots are settled before the owners are compared, so they never
    // raise the error below.
    if (!from || !to || from == to)
        return false;
    if (from->Owner() != to->Owner())
        throw InvalidOperationException("Snapshot from different buffers");
    return true;
}

} // namespace

Span TrackingExtensions::TrackSpan(Span span, const std::shared_ptr<const ITextSnap>& from,
                                   const std::shared_ptr<const ITextSnap>& to, bool stickToStart, bool loseInside) {
    if (!span.IsValid() || !NeedsTracking(from, to))
        return span;
    // Offsets belong to `from`, so its length is the limit. An end equal to the length is
    // accepted: in a text of 10 characters the span 8 to 10 is tracked, while 8 to 11 is lost.
    if (span.End() > from->TextLength())
        return Span::Invalid();
    return TextSnapSpanOperations::TrackSpan(TextSnapSpan(from, span), to.get(), stickToStart, loseInside);
}

int32_t TrackingExtensions::TrackPosition(int32_t position, const std::shared_ptr<const ITextSnap>& from,
                                          const std::shared_ptr<const ITextSnap>& to, bool stickToStart,
                                          bool loseInside) {
    if (position < 0 || !NeedsTracking(from, to))
        return position;
    // The position just behind the last character is still valid.
    if (position > from->TextLength())
        return -1;
    return TextSnapSpanOperations::TrackPosition(TextSnapPosition(from, position), to.get(), stickToStart, loseInside);
}

bool TrackingExtensions::TryMapFromSource(const ITextProjection& projection, Span span, Span& result) {
    int32_t start = 0;
    int32_t end = 0;
    if (span.IsValid() && TextProjectionExtensions::TryMapFromSource(projection, span.Start(), false, start) &&
        TextProjectionExtensions::TryMapFromSource(projection, span.End(), false, end)) {
        // The ends may lie in different pieces whose order in the content is reversed: a start
        // mapped to 40 and an end mapped to 12 give the span 12 to 40.
        result = Span::FromBounds(std::min(start, end), std::max(start, end));
        return true;
    }
    result = Span::Invalid();
    return false;
}

bool TrackingExtensions::TryMapToSource(const ITextProjection& projection, Span span, bool inclusive, Span& result) {
    int32_t start = 0;
    int32_t end = 0;
    // Unlike the other direction, reversed ends are a failure here and are not swapped: the order
    // is tested before FromBounds is called.
    if (span.IsValid() && TextProjectionExtensions::TryMapToSource(projection, span.Start(), inclusive, start) &&
        TextProjectionExtensions::TryMapToSource(projection, span.End(), inclusive, end) && end >= start) {
        result = Span::FromBounds(start, end);
        return true;
    }
    result = Span::Invalid();
    return false;
}

} // namespace quorvale::languageserver::projection

// Carrying spans and positions between the snapshots of one document, and
// mapping spans through a projection.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "text/ITextSnap.h"
#include "text/Span.h"

#include <cstdint>
#include <memory>

namespace quorvale::languageserver::projection {

class TrackingExtensions {
public:
    TrackingExtensions() = delete;

    /// A plain or read-only snapshot behind a line table, else null.
    static std::shared_ptr<const text::snapshot::ITextSnap>
    AsSnapshot(const std::shared_ptr<const php::syntax::ILineBreaks>& lines);

    /// For a plain snapshot that has a successor and an owning document, the
    /// document's current snapshot; otherwise the snapshot itself.
    static std::shared_ptr<const text::snapshot::ITextSnap>
    GetLatestSnapshot(const std::shared_ptr<const text::snapshot::ITextSnap>& snapshot);

    /// Unchanged when the span is invalid, either snapshot is missing or both
    /// are the same; snapshots of different documents fail with an
    /// invalid-operation error "Snapshot from different buffers". The invalid
    /// span when the span was lost or does not fit `from`.
    static php::syntax::Span TrackSpan(php::syntax::Span span,
                                       const std::shared_ptr<const text::snapshot::ITextSnap>& from,
                                       const std::shared_ptr<const text::snapshot::ITextSnap>& to,
                                       bool stickToStart = true, bool loseInside = false);
    /// As `TrackSpan`; -1 when the position was lost or does not fit `from`.
    static int32_t TrackPosition(int32_t position, const std::shared_ptr<const text::snapshot::ITextSnap>& from,
                                 const std::shared_ptr<const text::snapshot::ITextSnap>& to, bool stickToStart = true,
                                 bool loseInside = false);

    /// Both ends mapped from the source (never inclusive); the result spans
    /// them in either order. False with the invalid span on failure.
    static bool TryMapFromSource(const ITextProjection& projection, php::syntax::Span span, php::syntax::Span& result);
    /// Both ends mapped to the source; the end must not precede the start.
    /// False with the invalid span on failure.
    static bool TryMapToSource(const ITextProjection& projection, php::syntax::Span span, bool inclusive,
                               php::syntax::Span& result);
};

} // namespace quorvale::languageserver::projection

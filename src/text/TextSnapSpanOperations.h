// Carries positions and spans taken on one snapshot to another snapshot of
// the same chain, forward (to newer text) or backward (to older text).
#pragma once

#include "text/ITextSnap.h"
#include "text/Span.h"
#include "text/TextSnapPosition.h"
#include "text/TextSnapSpan.h"

#include <cstdint>

namespace quorvale::text::tracking {

class TextSnapSpanOperations {
public:
    /// One stored change seen from the direction being mapped: the replaced
    /// range in the coordinates mapped from, and how much it grew.
    struct Change {
        int32_t Delta = 0;
        int32_t Start = 0;
        int32_t Length = 0;

        int32_t End() const noexcept { return Start + Length; }
        friend bool operator==(const Change&, const Change&) = default;
    };

    /// From the old text to the new one.
    static Change Forward(const snapshot::TextSnapChange& change) noexcept;
    /// From the new text back to the old one.
    static Change Backward(const snapshot::TextSnapChange& change) noexcept;

    /// The position after the change, or -1 when `loseInside` is set and the
    /// position lay strictly inside the replaced range. A position inside the
    /// range (or at an insertion point) goes to the range's start when
    /// `stickToStart` is set, else to the end of the replacement.
    static int32_t ApplyChange(int32_t position, const Change& change, bool stickToStart, bool loseInside) noexcept;
    /// The span after the change, or the invalid span when it was lost. With
    /// `stickToStart` both edges take in text inserted exactly at them; without
    /// it neither does.
    static php::syntax::Span ApplyChange(php::syntax::Span span, const Change& change, bool stickToStart,
                                         bool loseInside) noexcept;

    /// The position on `target`, or -1 when it was lost. A missing target
    /// fails with an argument-null error naming "target".
    static int32_t TrackPosition(const TextSnapPosition& position, const snapshot::ITextSnap* target, bool stickToStart,
                                 bool loseInside);
    /// The span on `target` (the newest snapshot of the chain when missing), or
    /// the invalid span when it was lost.
    static php::syntax::Span TrackSpan(const TextSnapSpan& span, const snapshot::ITextSnap* target, bool stickToStart,
                                       bool loseInside);
};

} // namespace quorvale::text::tracking

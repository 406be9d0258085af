#include "text/TextSnapSpanOperations.h"

#include "text/Exceptions.h"
#include "text/TextSnap.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvale::text::tracking {
namespace {

using php::syntax::Span;
using snapshot::ITextSnap;
using snapshot::TextSnap;
using Change = TextSnapSpanOperations::Change;

int32_t VersionOf(const ITextSnap* snap) {
    auto* text = dynamic_cast<const TextSnap*>(snap);
    return text ? text->Version() : 0;
}

// The one value being tracked, a position or a span, with its lost state.
struct Tracked {
    int32_t position = 0;
    Span span;
    bool isSpan = false;

    bool Lost() const noexcept { return isSpan ? !span.IsValid() : position < 0; }
    void Apply(const Change& change, bool stickToStart, bool loseInside) {
        if (isSpan)
            span = TextSnapSpanOperations::ApplyChange(span, change, stickToStart, loseInside);
        else
            position = TextSnapSpanOperations::ApplyChange(position, change, stickToStart, loseInside);
    }
};

// Walks from `from` towards `to` (the end of the chain when missing).
void TrackForward(const ITextSnap* from, const ITextSnap* to, Tracked& value, bool stickToStart, bool loseInside) {
    const auto* snap = dynamic_cast<const TextSnap*>(from);
    if (!snap)
        return;
    snap->WalkChanges(to, [&](const std::vector<snapshot::TextSnapChange>& changes, bool) {
        // Stored spans are all in the coordinates of the old text: applying
        // them from the last to the first keeps each one valid for the
        // positions it meets, since a change moves only what lies after it.
        for (auto it = changes.rbegin(); it != changes.rend() && !value.Lost(); ++it)
            value.Apply(TextSnapSpanOperations::Forward(*it), stickToStart, loseInside);
    });
}

// Undoes, newest first, the changes between `to` (older) and `from`.
void TrackBackward(const ITextSnap* from, const ITextSnap* to, Tracked& value, bool stickToStart, bool loseInside) {
    std::vector<Change> stack;
    if (const auto* snap = dynamic_cast<const TextSnap*>(to))
        snap->WalkChanges(from, [&](const std::vector<snapshot::TextSnapChange>& changes, bool) {
            for (auto it = changes.rbegin(); it != changes.rend(); ++it)
                stack.push_back(TextSnapSpanOperations::Backward(*it));
        });
    // In the newer text each replacement lies after the earlier ones' new
    // texts; undoing them in ascending order leaves each later one at its
    // stored start.
    while (!stack.empty() && !value.Lost()) {
        value.Apply(stack.back(), stickToStart, loseInside);
        stack.pop_back();
    }
}

void Track(const ITextSnap* from, const ITextSnap* to, Tracked& value, bool stickToStart, bool loseInside) {
    if (from == to)
        return;
    if (to == nullptr || VersionOf(from) < VersionOf(to))
        TrackForward(from, to, value, stickToStart, loseInside);
    else
        TrackBackward(from, to, value, stickToStart, loseInside);
}

} // namespace

Change TextSnapSpanOperations::Forward(const snapshot::TextSnapChange& change) noexcept {
    auto newLength = static_cast<int32_t>(change.NewText().size());
    return Change{newLength - change.Span().Length(), change.Span().Start(), change.Span().Length()};
}

Change TextSnapSpanOperations::Backward(const snapshot::TextSnapChange& change) noexcept {
    auto newLength = static_cast<int32_t>(change.NewText().size());
    return Change{change.Span().Length() - newLength, change.Span().Start(), newLength};
}

int32_t TextSnapSpanOperations::ApplyChange(int32_t p, const Change& change, bool stickToStart,
                                            bool loseInside) noexcept {
    const int32_t end = change.End();
    if (p < change.Start || change.Delta == 0)
        return p;
    if (p > end || (p == end && (change.Length > 0 || !stickToStart)))
        return p + change.Delta;
    // Inside the replaced range, or at an insertion point when sticking to
    // the start.
    if (loseInside && change.Start < p && p < end)
        return -1;
    // The end of the replacement in the coordinates mapped to.
    return stickToStart ? change.Start : end + change.Delta;
}

Span TextSnapSpanOperations::ApplyChange(Span span, const Change& change, bool stickToStart, bool loseInside) noexcept {
    const int32_t a = span.Start(), b = span.End();
    if (change.Delta == 0 || b < change.Start)
        return span;
    if (change.End() < a)
        return Span(a + change.Delta, span.Length());
    if (change.Start < a && b <= change.End())
        return Span::Invalid();
    int32_t start = ApplyChange(a, change, stickToStart, loseInside);
    int32_t end = ApplyChange(b, change, !stickToStart, loseInside);
    if (start < 0)
        return Span::Invalid();
    return Span::FromBounds(start, std::max(start, end));
}

int32_t TextSnapSpanOperations::TrackPosition(const TextSnapPosition& position, const ITextSnap* target,
                                              bool stickToStart, bool loseInside) {
    if (target == nullptr)
        throw ArgumentNullException("target");
    Tracked value;
    value.position = position.Position();
    Track(position.Snapshot().get(), target, value, stickToStart, loseInside);
    return value.position;
}

Span TextSnapSpanOperations::TrackSpan(const TextSnapSpan& span, const ITextSnap* target, bool stickToStart,
                                       bool loseInside) {
    Tracked value;
    value.span = span.Span();
    value.isSpan = true;
    Track(span.Snapshot().get(), target, value, stickToStart, loseInside);
    return value.span;
}

} // namespace quorvale::text::tracking

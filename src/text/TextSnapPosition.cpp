/*
 * Ties an offset to the snapshot it was taken on and keeps that snapshot alive with it.
 */
#include "text/TextSnapPosition.h"

#include "text/Exceptions.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"

namespace quorvale::text::tracking {

bool detail::BoundsByTextLength(const snapshot::ITextSnap& snap) noexcept {
    return dynamic_cast<const snapshot::TextSnap*>(&snap) || dynamic_cast<const snapshot::ReadOnlyTextSnap*>(&snap);
}

TextSnapPosition::TextSnapPosition(std::shared_ptr<const snapshot::ITextSnap> snapshot, int32_t position)
    : snapshot_(std::move(snapshot)), position_(position) {
    if (!snapshot_)
        throw ArgumentNullException("snapshot");
    // The end of the text is a valid position: in 5 characters, 5 passes and 6 fails.
    if (position < 0 || (detail::BoundsByTextLength(*snapshot_) && position > snapshot_->TextLength()))
        throw ArgumentOutOfRangeException("position");
}

} // namespace quorvale::text::tracking

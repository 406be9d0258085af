/*
 * Checks the snapshot, start, length and end in that order, so the first failure decides the
 * error.
 */
#include "text/TextSnapSpan.h"

#include "text/Exceptions.h"
#include "text/TextSnapPosition.h"

namespace quorvale::text::tracking {

TextSnapSpan::TextSnapSpan(std::shared_ptr<const snapshot::ITextSnap> snapshot, php::syntax::Span span)
    : snapshot_(std::move(snapshot)), span_(span) {
    if (!snapshot_)
        throw ArgumentNullException("snapshot");
    if (span.Start() < 0)
        throw ArgumentOutOfRangeException("span{Start}");
    if (span.Length() < 0)
        throw ArgumentOutOfRangeException("span{Length}");
    // Added in 64 bits, since start plus length may pass the int32_t range; ending exactly at the
    // text's end is allowed.
    if (detail::BoundsByTextLength(*snapshot_) && int64_t{span.Start()} + span.Length() > snapshot_->TextLength())
        throw ArgumentOutOfRangeException("span{End}");
}

} // namespace quorvale::text::tracking

// A position taken on one snapshot.
#pragma once

#include "text/ITextSnap.h"

#include <cstdint>
#include <memory>

namespace quorvale::text::tracking {

class TextSnapPosition {
public:
    /// A missing snapshot fails with an argument-null error naming "snapshot";
    /// a negative position, or one beyond the text of a plain or read-only
    /// snapshot, with an out-of-range error naming "position".
    TextSnapPosition(std::shared_ptr<const snapshot::ITextSnap> snapshot, int32_t position);

    const std::shared_ptr<const snapshot::ITextSnap>& Snapshot() const noexcept { return snapshot_; }
    int32_t Position() const noexcept { return position_; }

private:
    std::shared_ptr<const snapshot::ITextSnap> snapshot_;
    int32_t position_;
};

namespace detail {
/// True for the snapshots whose text length bounds positions and spans on
/// them: plain and read-only snapshots.
bool BoundsByTextLength(const snapshot::ITextSnap& snap) noexcept;
} // namespace detail

} // namespace quorvale::text::tracking

// A snapshot of a text: its line table and the way to the next snapshot.
#pragma once

#include "text/ILineBreaks.h"
#include "text/ITextSnapOwner.h"
#include "text/TextSnapChange.h"

#include <cstdint>
#include <memory>
#include <span>

namespace quorvale::text::snapshot {

/// Snapshots live in `std::shared_ptr`. The chain of changes between
/// versions lives as long as someone holds its oldest snapshot; a snapshot's
/// text lives only as long as that snapshot.
class ITextSnap : public php::syntax::ILineBreaks {
public:
    /// The handle of the object that owns the chain, or null. It names the
    /// chain and lives as long as the snapshot; the owner itself may be gone,
    /// which the handle tells.
    virtual const TextSnapOwnerHandle* Owner() const noexcept = 0;

    /// The snapshot whose text is this one's with `changes` applied, with
    /// `version` (this version + 1 when negative). Changes that do not fit the
    /// text, or overlap, fail with an out-of-range error naming "change" and
    /// leave this snapshot unchanged.
    virtual std::shared_ptr<ITextSnap> CreateNext(std::span<const TextSnapChange> changes, int32_t version) = 0;
};

} // namespace quorvale::text::snapshot

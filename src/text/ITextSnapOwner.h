// The object that owns a chain of text snapshots (an open document).
#pragma once

#include "text/TextSnapOwnerHandle.h"

#include <memory>

namespace quorvale::text::snapshot {

class ITextSnap;

/// Its snapshots reach it only through its handle, which outlives it and is
/// released as it goes, so a snapshot kept after the owner finds no owner.
class ITextSnapOwner {
public:
    ITextSnapOwner() : handle_(std::make_shared<TextSnapOwnerHandle>()) {}
    ITextSnapOwner(const ITextSnapOwner&) = delete;
    ITextSnapOwner& operator=(const ITextSnapOwner&) = delete;
    virtual ~ITextSnapOwner() { handle_->Release(); }

    /// What the owner's snapshots hold of it.
    const std::shared_ptr<TextSnapOwnerHandle>& SnapOwnerHandle() const noexcept { return handle_; }

protected:
    /// An owner that keeps a current snapshot tells it here, so that work
    /// done on an older snapshot can reach the newest text.
    void PublishLatestSnapshot(const std::shared_ptr<ITextSnap>& latest) { handle_->SetLatest(latest); }

private:
    std::shared_ptr<TextSnapOwnerHandle> handle_;
};

} // namespace quorvale::text::snapshot

/*
 * Guards a weak reference to the newest snapshot and a live flag with one mutex; once released,
 * the handle ignores later updates.
 */
#include "text/TextSnapOwnerHandle.h"

#include "text/ITextSnap.h"

namespace quorvale::text::snapshot {

bool TextSnapOwnerHandle::TryGetLatestSnapshot(std::shared_ptr<ITextSnap>& latest) const {
    std::lock_guard guard(lock_);
    latest = live_ ? latest_.lock() : nullptr;
    return latest != nullptr;
}

bool TextSnapOwnerHandle::IsLive() const {
    std::lock_guard guard(lock_);
    return live_;
}

void TextSnapOwnerHandle::SetLatest(const std::shared_ptr<ITextSnap>& latest) {
    std::lock_guard guard(lock_);
    if (live_)
        latest_ = latest;
}

void TextSnapOwnerHandle::Release() noexcept {
    // Declared before the guard, so the old reference is dropped after the lock is released.
    std::weak_ptr<ITextSnap> gone;
    std::lock_guard guard(lock_);
    live_ = false;
    latest_.swap(gone);
}

} // namespace quorvale::text::snapshot

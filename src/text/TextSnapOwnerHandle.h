// What a snapshot holds of the object that owns its chain (an open document).
// Snapshots outlive their document: a parsed unit, a problem list or a
// diagnostics run keeps them after the document is closed and destroyed. So a
// snapshot holds no pointer to the document, only this handle, shared by the
// document and every snapshot of its chain. The document publishes its newest
// snapshot here and releases the handle as it goes; a snapshot then still
// knows its chain (the handle's address, never reused while a snapshot holds
// it) but reaches no document.
#pragma once

#include <memory>
#include <mutex>

namespace quorvale::text::snapshot {

class ITextSnap;

class TextSnapOwnerHandle {
public:
    TextSnapOwnerHandle() = default;
    TextSnapOwnerHandle(const TextSnapOwnerHandle&) = delete;
    TextSnapOwnerHandle& operator=(const TextSnapOwnerHandle&) = delete;

    /// True with the owner's current snapshot while the owner lives and keeps
    /// one, so that work done on an older snapshot can reach the newest text;
    /// false (and null) for an owner that keeps none or is gone.
    bool TryGetLatestSnapshot(std::shared_ptr<ITextSnap>& latest) const;
    /// False once the owner is gone.
    bool IsLive() const;

    /// By the owner: its current snapshot. Held weakly, as the owner holds it.
    void SetLatest(const std::shared_ptr<ITextSnap>& latest);
    /// By the owner as it goes: from now on no snapshot reaches it.
    void Release() noexcept;

private:
    mutable std::mutex lock_;
    std::weak_ptr<ITextSnap> latest_;
    bool live_ = true;
};

} // namespace quorvale::text::snapshot

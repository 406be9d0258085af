// The object that owns a chain of text snapshots (an open document).
#pragma once

#include <memory>

namespace quorvale::text::snapshot {

class ITextSnap;

class ITextSnapOwner {
public:
    virtual ~ITextSnapOwner() = default;

    /// True with the owner's current snapshot when it keeps one, so that work
    /// done on an older snapshot can reach the newest text; false for an
    /// owner that keeps none.
    virtual bool TryGetLatestSnapshot(std::shared_ptr<ITextSnap>& latest) const {
        latest = nullptr;
        return false;
    }
};

} // namespace quorvale::text::snapshot

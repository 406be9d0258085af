// When the server gives the heap's free pages of a large freed tree back.
#pragma once

#include <chrono>

namespace quorvale::php::languageserver {

/// A tree of a large file takes tens of mebibytes; once it is freed, malloc
/// keeps its pages until `malloc_trim`. Trimming at once made each parse of
/// the next typing pause fault every page of its new tree in again (a third
/// of that parse's time); trimming never would leave a typing session a tree
/// larger. So the trim waits until typing has rested: `Delay` after the last
/// large tree was freed, at a turn when no document waits for its parse.
///
/// Used by the periodic step's thread only; times come from the caller.
class HeapTrimSchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Delay{1000};

    /// A large tree was freed at `now`: a trim is owed, `Delay` from now.
    void Owe(Clock::time_point now) noexcept {
        owed_ = true;
        due_ = now + Delay;
    }
    /// Whether to trim now; true once per debt, when it has fallen due and no
    /// document waits for its parse (that parse reuses the free pages).
    bool TakeDue(Clock::time_point now, bool documentsWaiting) noexcept {
        if (!owed_ || documentsWaiting || now < due_)
            return false;
        owed_ = false;
        return true;
    }
    /// When the trim owed falls due; `time_point::max()` when none is owed.
    Clock::time_point DueTime() const noexcept { return owed_ ? due_ : Clock::time_point::max(); }

private:
    bool owed_ = false;
    Clock::time_point due_{};
};

} // namespace quorvale::php::languageserver

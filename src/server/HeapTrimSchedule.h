// When the server gives the heap's free pages of a large freed tree back.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace quorvale::php::languageserver {

/// A tree of a large file takes tens of mebibytes; once it is freed, malloc
/// keeps its pages until `malloc_trim`. Trimming at once made each parse of
/// the next typing pause fault every page of its new tree in again (a third
/// of that parse's time); trimming never would leave a typing session a tree
/// larger. So the trim waits until typing has rested: `Delay` after the last
/// large tree was freed (or many small ones adding up to one), at a turn when
/// no large document waits for its parse.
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
    /// large document waits for its parse (that parse reuses the free pages).
    bool TakeDue(Clock::time_point now, bool largeDocumentWaiting) noexcept {
        if (!owed_ || largeDocumentWaiting || now < due_)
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

/// The text lengths of the trees freed since a trim was last owed: many small
/// trees freed one by one (an editor with many small files edited) leave as
/// many free pages as one large tree. Not thread-safe.
class RetiredTextTally {
public:
    /// A text of this many units makes a tree of tens of mebibytes.
    static constexpr int64_t Large = 1 << 20;

    /// Counts a freed tree's text; true when the texts counted since the
    /// last true add up to `Large` (then the count starts again).
    bool Add(int32_t textLength) noexcept {
        total_ += std::max<int64_t>(textLength, 0);
        if (total_ < Large)
            return false;
        total_ = 0;
        return true;
    }

private:
    int64_t total_ = 0;
};

} // namespace quorvale::php::languageserver

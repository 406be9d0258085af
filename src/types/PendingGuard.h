// A thread's resolutions under way, entered for one scope: a resolution that
// needs itself (a template bound to itself, an alias imported back, an alias
// written out through itself) finds its own entry and gives up instead of
// recursing.
#pragma once

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace quorvale::php::controlflow {

/// Enters `entry` into `pending` unless an equal entry is there already or
/// the set holds `limit` entries; leaves it again on every way out,
/// exceptions included. `pending` is the caller's `thread_local` set.
template <class T>
class PendingGuard {
public:
    PendingGuard(std::vector<T>& pending, T entry, std::size_t limit = std::numeric_limits<std::size_t>::max())
        : pending_(pending) {
        if (pending.size() >= limit)
            return;
        for (const T& existing : pending)
            if (existing == entry)
                return;
        pending.push_back(std::move(entry));
        entered_ = true;
    }
    PendingGuard(const PendingGuard&) = delete;
    PendingGuard& operator=(const PendingGuard&) = delete;
    ~PendingGuard() {
        if (entered_)
            pending_.pop_back();
    }
    /// False when the entry was pending already or the set was full.
    bool Entered() const noexcept { return entered_; }

private:
    std::vector<T>& pending_;
    bool entered_ = false;
};

} // namespace quorvale::php::controlflow

// The open documents edited since their last parse, parsed lazily: one per
// call, and not before 250 ms after the last edit to any document.
#pragma once

#include "protocol/TextDocument.h"
#include "server/documents/PhpTextDocument.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvale::php::languageserver {

/// Any thread may add, remove or parse.
class DirtyDocumentsSet {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Delay{250};

    /// Times come from the monotonic clock, or from `now` when given (tests).
    explicit DirtyDocumentsSet(std::function<Clock::time_point()> now = {});

    /// Adds the document (once) and moves the due time to 250 ms from now. A
    /// null document only moves the due time.
    void Add(std::shared_ptr<PhpTextDocument> document);
    /// False for anything that is not a document of the set.
    bool TryRemove(const quorvale::languageserver::textdocument::TextDocument* document);
    /// When the set is not empty and the due time has come: moves the due time
    /// on, takes the oldest document out and parses it ("parsing dirty
    /// lazily"); true. Otherwise false.
    bool TryParseLazily();
    void Clear();
    bool IsEmpty() const;
    /// Whether a document of the set has a text of `length` units or more.
    bool HoldsTextOf(int32_t length) const;
    /// When the next document may be parsed: 250 ms after the last edit or
    /// the last lazy parse.
    Clock::time_point DueTime() const noexcept {
        return Clock::time_point(Clock::duration(due_.load(std::memory_order_acquire)));
    }

private:
    Clock::time_point Now() const { return now_ ? now_() : Clock::now(); }

    std::function<Clock::time_point()> now_;
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<PhpTextDocument>> documents_;
    std::atomic<Clock::rep> due_;
};

} // namespace quorvale::php::languageserver

// An event: an immutable list of handlers, replaced as a whole when a handler
// is added or removed; raising reads one snapshot of it, so handlers added
// during a raise see the next one and handlers never run under a lock. The
// pointer to the list is guarded by a mutex held only to copy or swap it
// (std::atomic<std::shared_ptr> in libstdc++ is opaque to the thread sanitiser).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvale::utils {

template <class... Args>
class EventSource {
public:
    using Handler = std::function<void(Args...)>;
    /// Identifies an added handler for `Remove`.
    using Token = uint64_t;

    EventSource() : handlers_(std::make_shared<const List>()) {}
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    Token Add(Handler handler) {
        Token token = next_.fetch_add(1, std::memory_order_relaxed) + 1;
        // Copied, not moved, into each attempt: a lost exchange retries with it.
        Entry entry{token, std::move(handler)};
        Update([&](List& list) { list.push_back(entry); });
        return token;
    }

    void Remove(Token token) {
        Update([&](List& list) { std::erase_if(list, [&](const Entry& e) { return e.Id == token; }); });
    }

    void Clear() {
        auto empty = std::make_shared<const List>();
        std::lock_guard lock(mutex_);
        handlers_.swap(empty);
    }

    bool Empty() const { return Snapshot()->empty(); }

    /// Calls every handler in order; an exception from a handler propagates.
    void Raise(Args... args) const {
        std::shared_ptr<const List> list = Snapshot();
        for (const Entry& e : *list)
            e.Fn(args...);
    }

    /// Calls every handler in order, dropping what they throw.
    void RaiseIgnoringErrors(Args... args) const {
        std::shared_ptr<const List> list = Snapshot();
        for (const Entry& e : *list) {
            try {
                e.Fn(args...);
            } catch (...) {
            }
        }
    }

private:
    struct Entry {
        Token Id;
        Handler Fn;
    };
    using List = std::vector<Entry>;

    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard lock(mutex_);
        return handlers_;
    }

    // Builds the next list outside the lock and publishes it only when no
    // other change came first; otherwise builds again from the newer list.
    template <class F>
    void Update(F change) {
        std::shared_ptr<const List> current = Snapshot();
        for (;;) {
            auto next = std::make_shared<List>(*current);
            change(*next);
            std::lock_guard lock(mutex_);
            if (handlers_ == current) {
                handlers_ = std::move(next);
                return;
            }
            current = handlers_;
        }
    }

    mutable std::mutex mutex_;
    std::shared_ptr<const List> handlers_;
    std::atomic<Token> next_{0};
};

} // namespace quorvale::utils

// One immutable value, replaced as a whole and read from any thread. Readers
// copy the pointer under a mutex held only for the copy; writers swap it, and
// the old value dies outside the lock. (libstdc++'s
// std::atomic<std::shared_ptr> is opaque to the thread sanitiser.)
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace quorvale::text {

template <class T>
class SharedSlot {
public:
    explicit SharedSlot(std::shared_ptr<const T> value) : value_(std::move(value)) {}
    SharedSlot(const SharedSlot&) = delete;
    SharedSlot& operator=(const SharedSlot&) = delete;

    std::shared_ptr<const T> Load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void Store(std::shared_ptr<const T> value) {
        {
            std::lock_guard lock(mutex_);
            value_.swap(value);
        }
    }

    /// Replaces the value with `make(current)` in one step, so concurrent
    /// updates never lose each other's change.
    template <class F>
    void Update(F&& make) {
        std::shared_ptr<const T> old;
        std::lock_guard lock(mutex_);
        old = value_;
        value_ = make(old);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const T> value_;
};

} // namespace quorvale::text

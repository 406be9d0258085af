// A small lock-free cache of reusable objects, shared by all threads.
//
// Borrowers take an object with `Allocate`, use it alone, and give it back
// with `Free`. The pool is a cache, never a limit: `Allocate` always answers
// (a new object when every slot is empty) and an object given back to a full
// pool is destroyed. Objects travel as `std::unique_ptr`, so one that is never
// given back is freed rather than leaked.
//
// Threading: every operation may run on any thread at any time. Each slot is
// an atomic pointer; taking and storing both use a compare-and-exchange, so an
// object is never handed to two borrowers and two racing returns never
// overwrite (and leak) each other. The reset action runs on the returning
// thread before the object becomes visible to others (release/acquire).
#pragma once

#include "text/Exceptions.h"
#include "text/Processors.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {

/// The most storage a pooled object may keep while it is idle. A borrow that
/// grew an object past it must not pin that memory for the life of the process,
/// so resets release such storage instead of keeping it.
inline constexpr std::size_t MaxRetainedBytes = std::size_t{1} << 20;

/// Twice the number of processors (at least 2): one or two idle objects per
/// worker thread.
inline int32_t PoolSizeForProcessors() noexcept {
    return text::ProcessorCount() * 2;
}

/// Empties a pooled vector. Its storage stays for the next borrower, unless it
/// has grown past `MaxRetainedBytes`, in which case it is released.
template <class T, class A>
void ClearForReuse(std::vector<T, A>& items) {
    if (items.capacity() * sizeof(T) > MaxRetainedBytes)
        std::vector<T, A>().swap(items);
    else
        items.clear();
}

template <class T>
class ObjectPool {
public:
    using Factory = std::function<std::unique_ptr<T>()>;
    using ResetAction = std::function<void(T&)>;

    /// Holds at most `size` idle objects; `size` below 1 fails naming "size".
    /// `reset` may be empty.
    ObjectPool(Factory factory, int32_t size, ResetAction reset = {})
        : factory_(std::move(factory)), reset_(std::move(reset)) {
        if (size < 1)
            throw ArgumentOutOfRangeException("size");
        if (!factory_)
            throw ArgumentNullException("factory");
        itemCount_ = static_cast<std::size_t>(size - 1);
        items_ = std::make_unique<std::atomic<T*>[]>(itemCount_);
        for (std::size_t i = 0; i < itemCount_; ++i)
            items_[i].store(nullptr, std::memory_order_relaxed);
    }

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    ~ObjectPool() {
        std::unique_ptr<T> idle(firstItem_.exchange(nullptr, std::memory_order_acquire));
        for (std::size_t i = 0; i < itemCount_; ++i)
            idle.reset(items_[i].exchange(nullptr, std::memory_order_acquire));
    }

    /// An idle object from the pool, or a new one from the factory.
    std::unique_ptr<T> Allocate() {
        // The common case, one borrower at a time, is a single exchange.
        if (T* item = TryTake(firstItem_))
            return std::unique_ptr<T>(item);
        for (std::size_t i = 0; i < itemCount_; ++i) {
            if (T* item = TryTake(items_[i]))
                return std::unique_ptr<T>(item);
        }
        return factory_();
    }

    /// Resets `item` and keeps it in the first empty slot; destroys it when
    /// every slot is taken. An empty pointer is ignored. The caller must not
    /// use the object afterwards: another thread may already hold it.
    void Free(std::unique_ptr<T> item) {
        if (!item)
            return;
        if (reset_)
            reset_(*item);
        if (TryStore(firstItem_, item.get())) {
            item.release();
            return;
        }
        for (std::size_t i = 0; i < itemCount_; ++i) {
            if (TryStore(items_[i], item.get())) {
                item.release();
                return;
            }
        }
        // Full: `item` is destroyed here.
    }

    /// The number of slots, the first one included.
    int32_t Size() const noexcept { return static_cast<int32_t>(itemCount_ + 1); }

private:
    static T* TryTake(std::atomic<T*>& slot) noexcept {
        T* item = slot.load(std::memory_order_relaxed);
        if (item != nullptr &&
            slot.compare_exchange_strong(item, nullptr, std::memory_order_acquire, std::memory_order_relaxed))
            return item;
        return nullptr;
    }

    static bool TryStore(std::atomic<T*>& slot, T* item) noexcept {
        T* expected = nullptr;
        return slot.load(std::memory_order_relaxed) == nullptr &&
               slot.compare_exchange_strong(expected, item, std::memory_order_release, std::memory_order_relaxed);
    }

    std::atomic<T*> firstItem_{nullptr};
    std::unique_ptr<std::atomic<T*>[]> items_;
    std::size_t itemCount_ = 0;
    Factory factory_;
    ResetAction reset_;
};

/// Holds a process-wide pool that is never destroyed, so threads still working
/// while the process exits may go on borrowing and giving back. Used as a
/// function-local static: `static ImmortalPool<T> pool(...); return pool.Get();`.
template <class T>
class ImmortalPool {
public:
    template <class... Args>
    explicit ImmortalPool(Args&&... args) {
        ::new (static_cast<void*>(storage_)) ObjectPool<T>(std::forward<Args>(args)...);
    }
    ImmortalPool(const ImmortalPool&) = delete;
    ImmortalPool& operator=(const ImmortalPool&) = delete;

    ObjectPool<T>& Get() noexcept { return *std::launder(reinterpret_cast<ObjectPool<T>*>(storage_)); }

private:
    alignas(ObjectPool<T>) unsigned char storage_[sizeof(ObjectPool<T>)];
};

} // namespace quorvale::php::syntax

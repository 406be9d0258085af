// An array-backed stack whose index 0 is the innermost element.
#pragma once

#include "text/Exceptions.h"

#include <cstddef>
#include <memory>

namespace quorvale::php::formatter::visitor {

/// Enumeration reads the live array by index: the stack must not change
/// while it is enumerated. Popped slots keep their old value.
template <class T>
class ScopeStack {
public:
    int32_t Count() const noexcept { return count_; }
    void Push(T item) {
        if (!items_ || count_ == capacity_) {
            int32_t capacity = 2 * count_ + 4;
            auto grown = std::make_unique<T[]>(static_cast<std::size_t>(capacity));
            for (int32_t i = 0; i < count_; ++i)
                grown[static_cast<std::size_t>(i)] = items_[static_cast<std::size_t>(i)];
            items_ = std::move(grown);
            capacity_ = capacity;
        }
        items_[static_cast<std::size_t>(count_++)] = item;
    }
    T Pop() {
        if (count_ == 0)
            throw InvalidOperationException("Stack empty.");
        return items_[static_cast<std::size_t>(--count_)];
    }
    /// 0 is the innermost element, Count() - 1 the outermost.
    const T& operator[](int32_t index) const { return items_[static_cast<std::size_t>(count_ - 1 - index)]; }
    /// By position from the outermost (0) element.
    const T& FromBottom(int32_t position) const { return items_[static_cast<std::size_t>(position)]; }
    T FirstOrDefault() const { return count_ ? (*this)[0] : T{}; }

private:
    std::unique_ptr<T[]> items_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

} // namespace quorvale::php::formatter::visitor

// A growable list that is itself a value: builders, factories and visitors
// keep one in a local or a field and collect into it without making a list
// object. The default value is a valid empty list that owns no storage.
//
// The array's length is the capacity. Slots past the count hold default
// items: a removed or cleared item is released at once, not when its slot is
// next written.
//
// A copy owns a copy of the items. `ToArray() &&` hands the storage itself
// over when it is exactly full and `AsReadOnly` is a view of the used prefix,
// so neither copies.
//
// Threading: one writer at a time, no lock. `Add` stores the item before it
// publishes the new count (release), so a reader that reads `Count` (acquire)
// and then an item below it sees that item, as long as the list does not grow
// meanwhile (growth moves the items to a new array).
#pragma once

#include "text/Exceptions.h"
#include "text/ObjectPools.h"
#include "text/doccomments/ObjectPoolsExtensions.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvale::php::controlflow::collections {

namespace detail {

/// The text a `Join` selector produced: `std::nullopt` for "no text" (an
/// empty optional or a null character pointer).
template <class R>
std::optional<std::u16string_view> SelectedText(const R& result) {
    if constexpr (std::is_pointer_v<R>) {
        if (result == nullptr)
            return std::nullopt;
        return std::u16string_view(result);
    } else if constexpr (requires { result.has_value(); }) {
        if (!result.has_value())
            return std::nullopt;
        return std::u16string_view(*result);
    } else {
        return std::u16string_view(result);
    }
}

} // namespace detail

template <class T>
class ValueList {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    ValueList() noexcept = default;

    /// An empty list with room for `capacity` items; a negative capacity fails
    /// naming "capacity".
    explicit ValueList(int32_t capacity) {
        if (capacity < 0)
            throw ArgumentOutOfRangeException("capacity");
        if (capacity > 0)
            items_ = std::vector<T>(static_cast<std::size_t>(capacity));
    }

    ValueList(const ValueList& other) : items_(other.items_), count_(other.Count()) {}
    ValueList(ValueList&& other) noexcept
        : items_(std::move(other.items_)), count_(other.count_.load(std::memory_order_relaxed)) {
        other.items_.clear();
        other.count_.store(0, std::memory_order_relaxed);
    }
    ValueList& operator=(const ValueList& other) {
        if (this != &other) {
            items_ = other.items_;
            count_.store(other.Count(), std::memory_order_release);
        }
        return *this;
    }
    ValueList& operator=(ValueList&& other) noexcept {
        if (this != &other) {
            items_ = std::move(other.items_);
            count_.store(other.count_.load(std::memory_order_relaxed), std::memory_order_release);
            other.items_.clear();
            other.count_.store(0, std::memory_order_relaxed);
        }
        return *this;
    }

    int32_t Count() const noexcept { return count_.load(std::memory_order_acquire); }
    int32_t Capacity() const noexcept { return static_cast<int32_t>(items_.size()); }

    /// Grows the array to exactly `value` slots when that is more than it has;
    /// never shrinks it. 0 releases the storage of an empty list (a list that
    /// holds items keeps them). A negative value fails naming "value".
    void SetCapacity(int32_t value) {
        if (value < 0)
            throw ArgumentOutOfRangeException("value");
        if (value == 0) {
            if (Count() == 0)
                std::vector<T>().swap(items_);
            return;
        }
        if (value <= Capacity())
            return;
        std::vector<T> grown(static_cast<std::size_t>(value));
        std::move(items_.begin(), items_.end(), grown.begin());
        items_.swap(grown);
    }

    /// The item at `index`; an index outside [0, count) fails naming "index".
    T& operator[](int32_t index) { return items_[CheckedIndex(index)]; }
    const T& operator[](int32_t index) const { return items_[CheckedIndex(index)]; }

    void Add(T item) {
        const int32_t count = count_.load(std::memory_order_relaxed);
        Grow(count + 1);
        items_[static_cast<std::size_t>(count)] = std::move(item);
        count_.store(count + 1, std::memory_order_release);
    }

    /// Appends the items in order. A sequence that knows its size is copied in
    /// one step after one growth; any other is added item by item. A null
    /// pointer adds nothing.
    template <std::ranges::input_range R>
    void AddRange(const R& sequence) {
        if constexpr (std::ranges::sized_range<const R>) {
            const auto n = static_cast<int32_t>(std::ranges::size(sequence));
            if (n == 0)
                return;
            const int32_t count = count_.load(std::memory_order_relaxed);
            Grow(count + n);
            std::ranges::copy(sequence, items_.begin() + count);
            count_.store(count + n, std::memory_order_release);
        } else {
            for (auto&& item : sequence)
                Add(static_cast<T>(item));
        }
    }

    template <std::ranges::input_range R>
    void AddRange(const R* sequence) {
        if (sequence != nullptr)
            AddRange(*sequence);
    }

    /// Stores `item` at `index`, moving the later items up; `index` may equal
    /// the count (an append). Outside [0, count] fails naming "index".
    void Insert(int32_t index, T item) {
        const int32_t count = count_.load(std::memory_order_relaxed);
        if (index < 0 || index > count)
            throw ArgumentOutOfRangeException("index");
        Grow(count + 1);
        std::move_backward(items_.begin() + index, items_.begin() + count, items_.begin() + count + 1);
        items_[static_cast<std::size_t>(index)] = std::move(item);
        count_.store(count + 1, std::memory_order_release);
    }

    /// Removes and returns the item at `index`, moving the later items down.
    T RemoveAt(int32_t index) {
        const std::size_t at = CheckedIndex(index);
        const int32_t count = count_.load(std::memory_order_relaxed);
        T removed = std::move(items_[at]);
        std::move(items_.begin() + index + 1, items_.begin() + count, items_.begin() + index);
        items_[static_cast<std::size_t>(count - 1)] = T{};
        count_.store(count - 1, std::memory_order_release);
        return removed;
    }

    /// Removes and returns the last item; an empty list fails.
    T Pop() {
        const int32_t count = count_.load(std::memory_order_relaxed);
        if (count == 0)
            throw InvalidOperationException();
        T last = std::move(items_[static_cast<std::size_t>(count - 1)]);
        items_[static_cast<std::size_t>(count - 1)] = T{};
        count_.store(count - 1, std::memory_order_release);
        return last;
    }

    /// Empties the list and keeps the array.
    void Clear() {
        const int32_t count = count_.load(std::memory_order_relaxed);
        if (count == 0)
            return;
        std::fill(items_.begin(), items_.begin() + count, T{});
        count_.store(0, std::memory_order_release);
    }

    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    int32_t IndexOf(const T& item) const {
        const auto used = AsReadOnly();
        const auto found = std::find(used.begin(), used.end(), item);
        return found == used.end() ? -1 : static_cast<int32_t>(found - used.begin());
    }

    /// Copies the items into `target` from `targetIndex` on; fails when they
    /// do not fit.
    void CopyTo(std::span<T> target, int32_t targetIndex) const {
        const int32_t count = Count();
        if (count == 0)
            return;
        if (targetIndex < 0)
            throw ArgumentOutOfRangeException("destinationIndex");
        if (static_cast<std::size_t>(targetIndex) + static_cast<std::size_t>(count) > target.size())
            throw ArgumentException("destinationArray", "Destination array was not long enough.");
        std::copy(items_.begin(), items_.begin() + count, target.begin() + targetIndex);
    }

    /// The used prefix of the array. It shows later writes into those slots
    /// and is valid until the list grows, shrinks its count or is destroyed.
    std::span<const T> AsReadOnly() const noexcept {
        return std::span<const T>(items_.data(), static_cast<std::size_t>(Count()));
    }

    /// The items as an exact-size array, leaving the list empty: a full array
    /// is handed over itself, a partly used one gives up its items by move.
    std::vector<T> ToArray() && {
        const int32_t count = count_.load(std::memory_order_relaxed);
        std::vector<T> result;
        if (count == Capacity()) {
            result.swap(items_);
        } else if (count > 0) {
            result.reserve(static_cast<std::size_t>(count));
            std::move(items_.begin(), items_.begin() + count, std::back_inserter(result));
            std::vector<T>().swap(items_);
        }
        count_.store(0, std::memory_order_release);
        return result;
    }

    /// A copy of the items as an exact-size array; the list keeps them.
    std::vector<T> ToArray() const& {
        const auto used = AsReadOnly();
        return std::vector<T>(used.begin(), used.end());
    }

    /// The selector's texts, with `separator` between a text already written
    /// and the next item's (whether that item produces text or not). No
    /// items give the empty text; one item gives its text as it is, absent
    /// included. The selector returns a text, an optional text or a nullable
    /// character pointer.
    template <class Selector>
    std::optional<std::u16string> Join(std::optional<std::u16string_view> separator, Selector&& selector) const {
        const auto used = AsReadOnly();
        if (used.empty())
            return std::u16string();
        if (used.size() == 1) {
            const auto only = selector(used[0]);
            const auto text = detail::SelectedText(only);
            if (!text)
                return std::nullopt;
            return std::u16string(*text);
        }
        std::u16string* builder = nullptr;
        auto lease = doccomments::ObjectPoolsExtensions::Scoped(text::ObjectPools::StringBuilderPool(), builder);
        for (const T& item : used) {
            if (!builder->empty() && separator)
                builder->append(*separator);
            const auto selected = selector(item);
            if (const auto text = detail::SelectedText(selected))
                builder->append(*text);
        }
        return std::u16string(*builder);
    }

    /// Walks the items present when the walk starts.
    T* begin() noexcept { return items_.data(); }
    T* end() noexcept { return items_.data() + Count(); }
    const T* begin() const noexcept { return items_.data(); }
    const T* end() const noexcept { return items_.data() + Count(); }

private:
    std::size_t CheckedIndex(int32_t index) const {
        if (index < 0 || index >= Count())
            throw ArgumentOutOfRangeException("index");
        return static_cast<std::size_t>(index);
    }

    /// Doubles the capacity, or grows to `needed` when doubling is not enough;
    /// the first item gets one slot.
    void Grow(int32_t needed) {
        if (Capacity() < needed)
            SetCapacity(std::max(needed, Capacity() * 2));
    }

    std::vector<T> items_;
    std::atomic<int32_t> count_{0};
};

} // namespace quorvale::php::controlflow::collections

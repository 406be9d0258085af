// The stack of the shift-reduce engine: one entry per grammar symbol, with its value stored inline and the state the
// automaton reached on it.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace quorvale::php::syntax {

template <class TValue, class TPosition>
class ParserStack {
public:
    struct Item {
        TValue Value{};
        TPosition Position{};
        bool HasPosition = false;
        /// The automaton's state after this symbol. Keeping it here rather
        /// than on a stack of its own makes a step one push and one count.
        int32_t State = 0;
    };

    explicit ParserStack(int32_t capacity = 4)
        : Items(static_cast<std::size_t>(capacity < 1 ? 1 : capacity)), size_(Items.size()) {}

    /// Appends an entry; the array doubles when full.
    void Push(const TValue& value, const TPosition& position, bool hasPosition, int32_t state = 0) {
        // The size is kept apart: the vector's own is a division of its bounds.
        if (static_cast<std::size_t>(Count) == size_) [[unlikely]]
            Grow();
        Set(Items[static_cast<std::size_t>(Count++)], value, position, hasPosition, state);
    }

    /// Doubles the array: the engine, which keeps the base and the count in
    /// locals while it runs, grows the stack itself when the count reaches `Capacity()`.
    void Grow() {
        Items.resize(Items.size() * 2);
        size_ = Items.size();
    }
    std::size_t Capacity() const noexcept { return size_; }

    /// Removes the top entry and clears its value.
    void Pop() { Items[static_cast<std::size_t>(--Count)].Value = TValue{}; }

    /// The entry `depth` places below the top (0 = top).
    Item& FromTop(int32_t depth) { return Items[static_cast<std::size_t>(Count - 1 - depth)]; }
    const Item& FromTop(int32_t depth) const { return Items[static_cast<std::size_t>(Count - 1 - depth)]; }

    /// Fills an entry in place.
    static void Set(Item& item, const TValue& value, const TPosition& position, bool hasPosition, int32_t state) {
        item.Value = value;
        item.Position = position;
        item.HasPosition = hasPosition;
        item.State = state;
    }

    /// Clears the values of `n` entries from `first` on, unless a value holds
    /// nothing of its own (it is overwritten before it is read again), so the
    /// stack keeps nothing alive.
    static void ClearValues(Item* first, int32_t n) {
        if constexpr (!std::is_trivially_destructible_v<TValue>)
            for (int32_t i = 0; i < n; ++i)
                first[i].Value = TValue{};
    }

    // Read and written directly by the engine and the semantic actions.
    std::vector<Item> Items;
    int32_t Count = 0;

private:
    std::size_t size_; // Items.size()
};

} // namespace quorvale::php::syntax

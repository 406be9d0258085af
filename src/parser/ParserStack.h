// The value stack of the shift-reduce engine: values stored inline, one entry per grammar symbol.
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
    };

    explicit ParserStack(int32_t capacity = 4) : Items(static_cast<std::size_t>(capacity < 1 ? 1 : capacity)) {}

    /// Appends an entry; the array doubles when full.
    void Push(const TValue& value, const TPosition& position, bool hasPosition) {
        if (static_cast<std::size_t>(Count) == Items.size())
            Items.resize(Items.size() * 2);
        Item& item = Items[static_cast<std::size_t>(Count++)];
        item.Value = value;
        item.Position = position;
        item.HasPosition = hasPosition;
    }

    /// Removes the top entry and clears its value.
    void Pop() { Items[static_cast<std::size_t>(--Count)].Value = TValue{}; }

    /// Removes the top `n` entries. A value that holds nothing of its own is
    /// left as it is (it is overwritten before it is read again); any other is
    /// cleared, so the stack keeps nothing alive.
    void PopMany(int32_t n) {
        if constexpr (std::is_trivially_destructible_v<TValue>) {
            Count -= n;
        } else {
            for (int32_t i = 0; i < n; ++i)
                Pop();
        }
    }

    /// The entry `depth` places below the top (0 = top).
    Item& FromTop(int32_t depth) { return Items[static_cast<std::size_t>(Count - 1 - depth)]; }
    const Item& FromTop(int32_t depth) const { return Items[static_cast<std::size_t>(Count - 1 - depth)]; }

    // Read and written directly by the engine and the semantic actions.
    std::vector<Item> Items;
    int32_t Count = 0;
};

} // namespace quorvale::php::syntax

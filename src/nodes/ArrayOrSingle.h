// One item or an array of items, without an array for the common single
// case; and the grouping of items by key into such values (the name tables
// of the built-in library books).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace php::kestrune::language::nodes {

template <class T>
class ArrayOrSingle {
public:
    explicit ArrayOrSingle(T item) : value_(std::in_place_index<0>, std::move(item)) {}
    explicit ArrayOrSingle(std::vector<T> items) : value_(std::in_place_index<1>, std::move(items)) {}

    bool IsArray() const noexcept { return value_.index() == 1; }

    /// The item or items, in order.
    std::span<const T> AsSpan() const noexcept {
        if (const auto* items = std::get_if<1>(&value_))
            return std::span<const T>(*items);
        return std::span<const T>(&std::get<0>(value_), 1);
    }
    std::size_t size() const noexcept { return AsSpan().size(); }
    const T& operator[](std::size_t index) const noexcept { return AsSpan()[index]; }
    const T* begin() const noexcept { return AsSpan().data(); }
    const T* end() const noexcept { return AsSpan().data() + AsSpan().size(); }

    /// The items grouped by `keySelector(item)`: a key met once maps to its
    /// item alone, a key met more often to an array of its items in input
    /// order. Keys compare by `hash` and `equal`.
    template <class KeySelector, class Hash = std::hash<std::invoke_result_t<KeySelector&, const T&>>,
              class Equal = std::equal_to<std::invoke_result_t<KeySelector&, const T&>>>
    static auto ToMultiDictionary(std::span<const T> items, KeySelector&& keySelector, Hash hash = {},
                                  Equal equal = {}) {
        using Key = std::remove_cvref_t<std::invoke_result_t<KeySelector&, const T&>>;
        std::unordered_map<Key, ArrayOrSingle, Hash, Equal> result(items.size(), std::move(hash), std::move(equal));
        for (const T& item : items) {
            auto key = keySelector(item);
            const auto found = result.find(key);
            if (found == result.end()) {
                result.emplace(std::move(key), ArrayOrSingle(item));
            } else if (auto* single = std::get_if<0>(&found->second.value_)) {
                std::vector<T> both;
                both.reserve(2);
                both.push_back(std::move(*single));
                both.push_back(item);
                found->second.value_.template emplace<1>(std::move(both));
            } else {
                std::get<1>(found->second.value_).push_back(item);
            }
        }
        return result;
    }

private:
    std::variant<T, std::vector<T>> value_;
};

} // namespace php::kestrune::language::nodes

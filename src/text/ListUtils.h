// Turning sequences into arrays and walking lists by index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {

struct ListUtils {
    /// The elements as an array. An array handed over by value (an rvalue
    /// vector) is returned itself, storage and all; a missing or empty input
    /// gives an empty array; anything else is copied in order (in one step
    /// when its size is known).
    template <std::ranges::input_range R>
    static std::vector<std::ranges::range_value_t<R>> AsArray(R&& sequence) {
        return CastToArray<std::ranges::range_value_t<R>>(std::forward<R>(sequence));
    }

    template <std::ranges::input_range R>
    static std::vector<std::ranges::range_value_t<R>> AsArray(const R* sequence) {
        if (sequence == nullptr)
            return {};
        return AsArray(*sequence);
    }

    /// The elements converted to `T`, in order. An rvalue array of `T` is
    /// returned itself; a missing or empty input gives an empty array.
    template <class T, std::ranges::input_range R>
    static std::vector<T> CastToArray(R&& sequence) {
        if constexpr (std::is_same_v<std::remove_cvref_t<R>, std::vector<T>> && !std::is_lvalue_reference_v<R>) {
            return std::move(sequence);
        } else {
            std::vector<T> result;
            if constexpr (std::ranges::sized_range<R>) {
                if (std::ranges::size(sequence) == 0)
                    return result;
                result.reserve(static_cast<std::size_t>(std::ranges::size(sequence)));
            }
            for (auto&& element : sequence)
                result.push_back(static_cast<T>(std::forward<decltype(element)>(element)));
            return result;
        }
    }

    template <class T, std::ranges::input_range R>
    static std::vector<T> CastToArray(const R* sequence) {
        if (sequence == nullptr)
            return {};
        return CastToArray<T>(*sequence);
    }

    /// Index of the first element that `comparer(element, item)` finds equal,
    /// scanning from 0; -1 when none does.
    template <std::ranges::random_access_range L, class U, class Comparer>
    static int32_t IndexOf(const L& list, const U& item, Comparer&& comparer) {
        const auto count = std::ranges::size(list);
        for (std::size_t i = 0; i < count; ++i) {
            if (comparer(list[i], item))
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    /// Calls `action` with each element by index while the index is below the
    /// list's current count, so elements the action appends are visited too.
    /// The action gets a copy: appending may move the list's storage.
    template <class L, class Action>
    static void Foreach(L& list, Action&& action) {
        for (std::size_t i = 0; i < std::size(list); ++i) {
            const auto element = list[i];
            action(element);
        }
    }
};

} // namespace quorvale::php::syntax

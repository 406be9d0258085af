// Turning lists into arrays, searching them, and comparing and merging arrays
// and dictionaries; used mostly by the flow-analysis state and the
// control-flow graph builder.
//
// A "list" is any range that can be indexed and knows its size (a vector, a
// span, a `ValueList`); an absent list or dictionary is a null pointer. The
// array helpers of the text layer do the element-wise comparisons.
#pragma once

#include "text/ArrayUtils.h"
#include "text/CollectionUtils.h"
#include "text/Exceptions.h"
#include "text/doccomments/ListPool.h"
#include "types/TypeRefMask.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvale::php::controlflow {

namespace detail {

/// True for a callable that can be missing (a null function pointer, an
/// empty `std::function`, `nullptr`); a lambda is never missing.
template <class F>
bool IsMissing(const F& callable) noexcept {
    if constexpr (std::is_same_v<F, std::nullptr_t>)
        return true;
    else if constexpr (std::is_constructible_v<bool, const F&>)
        return !static_cast<bool>(callable);
    else
        return false;
}

template <class L>
concept IndexedList = std::ranges::random_access_range<const L> && std::ranges::sized_range<const L>;

} // namespace detail

struct EnumerationUtils {
    /// True for an absent sequence and for one that knows its size and holds
    /// nothing; false for any other sequence (a lazy view, a generator), which
    /// is never walked to find out.
    template <class Sequence>
    static bool IsEmptyForSure(const Sequence* sequence) noexcept {
        if (sequence == nullptr)
            return true;
        if constexpr (std::ranges::sized_range<const Sequence>)
            return std::ranges::size(*sequence) == 0;
        else
            return false;
    }

    /// The selector's results in list order, sized from the list's count and
    /// filled by index. An absent or empty list gives an empty array. A
    /// sequence that cannot be indexed goes through a pooled list.
    template <std::ranges::input_range L, class Selector>
    static auto SelectToArray(const L& list, Selector&& selector) {
        using R = std::remove_cvref_t<std::invoke_result_t<Selector&, std::ranges::range_reference_t<const L>>>;
        std::vector<R> result;
        if constexpr (detail::IndexedList<L>) {
            const auto count = std::ranges::size(list);
            if (count == 0)
                return result;
            result.reserve(static_cast<std::size_t>(count));
            for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
                result.push_back(selector(list[i]));
        } else {
            std::vector<R>* pooled = nullptr;
            auto lease = doccomments::ListPool<R>::Scoped(pooled);
            for (auto&& item : list)
                pooled->push_back(selector(item));
            if (!pooled->empty())
                result.assign(std::make_move_iterator(pooled->begin()), std::make_move_iterator(pooled->end()));
        }
        return result;
    }

    template <std::ranges::input_range L, class Selector>
    static auto SelectToArray(const L* list, Selector&& selector) {
        using R = std::remove_cvref_t<std::invoke_result_t<Selector&, std::ranges::range_reference_t<const L>>>;
        if (list == nullptr)
            return std::vector<R>();
        return SelectToArray(*list, std::forward<Selector>(selector));
    }

    /// As above, passing `argument` to the selector with each item.
    template <std::ranges::input_range L, class Selector, class Argument>
    static auto SelectToArray(const L& list, Selector&& selector, const Argument& argument) {
        return SelectToArray(list, [&](const auto& item) { return selector(item, argument); });
    }

    template <std::ranges::input_range L, class Selector, class Argument>
    static auto SelectToArray(const L* list, Selector&& selector, const Argument& argument) {
        using R = std::remove_cvref_t<
            std::invoke_result_t<Selector&, std::ranges::range_reference_t<const L>, const Argument&>>;
        if (list == nullptr)
            return std::vector<R>();
        return SelectToArray(*list, std::forward<Selector>(selector), argument);
    }

    /// The `length` items of `source` from `start` on, as a new array.
    template <class T>
    static std::vector<T> CastToArray(std::span<const T> source, int32_t start, int32_t length) {
        if (start < 0)
            throw ArgumentOutOfRangeException("sourceIndex");
        if (length < 0)
            throw ArgumentOutOfRangeException("length");
        if (static_cast<std::size_t>(start) + static_cast<std::size_t>(length) > source.size())
            throw ArgumentException("", "Source array was not long enough.");
        if (length == 0)
            return {};
        return std::vector<T>(source.begin() + start, source.begin() + start + length);
    }

    template <class T>
    static std::vector<T> CastToArray(const std::vector<T>& source, int32_t start, int32_t length) {
        return CastToArray(std::span<const T>(source), start, length);
    }

    /// The last item, or a default item when the list is empty.
    template <detail::IndexedList L>
    static auto LastOrDefault(const L& list) {
        using T = std::ranges::range_value_t<const L>;
        const auto count = std::ranges::size(list);
        return count == 0 ? T{} : T(list[count - 1]);
    }

    /// The last item that satisfies `predicate`, searching from the end; a
    /// default item when none does. A missing predicate fails naming
    /// "predicate".
    template <detail::IndexedList L, class Predicate>
    static auto LastOrDefault(const L& list, Predicate&& predicate) {
        using T = std::ranges::range_value_t<const L>;
        if (detail::IsMissing(predicate))
            throw ArgumentNullException("predicate");
        for (auto i = std::ranges::size(list); i > 0; --i) {
            if (predicate(list[i - 1]))
                return T(list[i - 1]);
        }
        return T{};
    }

    template <detail::IndexedList L>
    static auto FirstOrDefault(const L& list) {
        using T = std::ranges::range_value_t<const L>;
        return std::ranges::size(list) == 0 ? T{} : T(list[0]);
    }

    /// Index of the first item that satisfies `predicate`, or -1.
    template <detail::IndexedList L, class Predicate>
    static int32_t IndexOf(const L& list, Predicate&& predicate) {
        const auto count = std::ranges::size(list);
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
            if (predicate(list[i]))
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    template <class Sequence, class Action>
    static void ForEach(Sequence&& sequence, Action&& action) {
        syntax::CollectionUtils::Foreach(std::forward<Sequence>(sequence), std::forward<Action>(action));
    }

    /// Appends each item of `items` to `list` in order.
    template <class List, class T>
    static void AddRange(List& list, std::span<const T> items) {
        for (const T& item : items) {
            if constexpr (requires { list.push_back(item); })
                list.push_back(item);
            else
                list.Add(item);
        }
    }

    template <class T>
    static std::vector<T> CloneArray(const std::vector<T>& array) {
        return array;
    }

    /// A new array of `length` default items; a negative length fails.
    template <class T>
    static std::vector<T> NewArray(int32_t length) {
        if (length < 0)
            throw ArgumentException("");
        return std::vector<T>(static_cast<std::size_t>(length));
    }

    /// Item i of the result is `mix(first[i], second[i])`; the arrays must
    /// have one length.
    template <class T, class Mix>
    static std::vector<T> MixArrays(std::span<const T> first, std::span<const T> second, Mix&& mix) {
        if (first.size() != second.size())
            throw ArgumentException("");
        std::vector<T> result;
        result.reserve(first.size());
        for (std::size_t i = 0; i < first.size(); ++i)
            result.push_back(mix(first[i], second[i]));
        return result;
    }

    template <class T, class Mix>
    static std::vector<T> MixArrays(const std::vector<T>& first, const std::vector<T>& second, Mix&& mix) {
        return MixArrays(std::span<const T>(first), std::span<const T>(second), std::forward<Mix>(mix));
    }

    static bool Equals(const std::vector<nodes::typeref::TypeRefMask>& first,
                       const std::vector<nodes::typeref::TypeRefMask>& second) {
        return syntax::ArrayUtils::Equals(first, second);
    }

    /// The same array or two absent ones: true; one absent or different
    /// lengths: false; else item by item by the items' own equality.
    template <class T, class A>
    static bool ArrayValueEquals(const std::vector<T, A>* first, const std::vector<T, A>* second) {
        return syntax::ArrayUtils::Equals(first, second);
    }

    /// Same counts (an absent dictionary counts as empty) and every key of
    /// the first in the second with an equal value.
    template <class Map, class ValueEquals>
    static bool DictionaryEquals(const Map* first, const Map* second, ValueEquals&& valueEquals) {
        if (first == second)
            return true;
        const std::size_t firstCount = first != nullptr ? first->size() : 0;
        const std::size_t secondCount = second != nullptr ? second->size() : 0;
        if (firstCount != secondCount)
            return false;
        if (firstCount == 0)
            return true;
        for (const auto& [key, value] : *first) {
            const auto other = second->find(key);
            if (other == second->end() || !valueEquals(value, other->second))
                return false;
        }
        return true;
    }

    template <class Map>
    static bool DictionaryEquals(const Map* first, const Map* second) {
        return DictionaryEquals(first, second, [](const auto& a, const auto& b) { return a == b; });
    }

    /// Removes from `target` every key `other` lacks (values are not looked
    /// at); true when `target` changed. An absent `other` counts as empty.
    template <class Map, class OtherMap>
    static bool IntersectWith(Map& target, const OtherMap* other) {
        if (target.empty())
            return false;
        if (other == nullptr || other->empty()) {
            target.clear();
            return true;
        }
        std::vector<typename Map::key_type> missing;
        for (const auto& entry : target) {
            if (other->find(entry.first) == other->end())
                missing.push_back(entry.first);
        }
        if (missing.empty())
            return false;
        if (missing.size() == target.size()) {
            target.clear();
            return true;
        }
        for (const auto& key : missing)
            target.erase(key);
        return true;
    }

    /// Leaves `target` holding exactly the source's entries. An absent target
    /// is made only when there is something to copy; keys compare as the
    /// dictionary type compares them.
    template <class Map>
    static void CreateOrCopyFrom(std::unique_ptr<Map>& target, const Map* source) {
        if (source != nullptr && !source->empty()) {
            if (!target) {
                target = std::make_unique<Map>(*source);
                return;
            }
            target->clear();
            for (const auto& [key, value] : *source)
                target->insert_or_assign(key, value);
        } else if (target) {
            target->clear();
        }
    }
};

} // namespace quorvale::php::controlflow

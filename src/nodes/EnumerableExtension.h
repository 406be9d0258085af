// Sequence helpers that tolerate absent sequences (null pointers), for the
// node classes, the project containers and the workspace code.
//
// "Certainly empty" means absent, a sequence that knows its size and has
// none, or a concatenation without sources; no other sequence is walked to
// find out. A source that can be indexed and knows its size is read by index
// with its count read again after each item, so items appended meanwhile are
// seen.
#pragma once

#include "nodes/ConcatEnumerator.h"
#include "syntax/QualifiedName.h"
#include "syntax/ast/TypeRefs.h"
#include "text/CollectionUtils.h"
#include "text/Exceptions.h"
#include "text/ListUtils.h"
#include "text/doccomments/HashSetPool.h"
#include "text/doccomments/ObjectPoolsExtensions.h"
#include "types/EnumerationUtils.h"
#include "types/collections/ValueList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ranges>
#include <span>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace php::kestrune::language::nodes {

namespace detail {

template <class S>
struct SequenceItem {
    using type = std::ranges::range_value_t<const S>;
};
template <class S>
struct SequenceItem<S*> {
    using type = std::ranges::range_value_t<const std::remove_cv_t<S>>;
};
template <class S>
using SequenceItemT = typename SequenceItem<std::remove_cvref_t<S>>::type;

template <class Target, class Item>
void Append(Target& target, Item&& item) {
    if constexpr (requires { target.push_back(std::forward<Item>(item)); })
        target.push_back(std::forward<Item>(item));
    else if constexpr (requires { target.push(std::forward<Item>(item)); })
        target.push(std::forward<Item>(item));
    else
        target.Add(std::forward<Item>(item));
}

template <class List>
void RemoveAt(List& list, std::size_t index) {
    if constexpr (requires { list.RemoveAt(static_cast<int32_t>(index)); })
        list.RemoveAt(static_cast<int32_t>(index));
    else
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

template <class P>
bool IsPresent(const P& item) {
    if constexpr (requires { item == nullptr; })
        return !(item == nullptr);
    else if constexpr (requires { item.has_value(); })
        return item.has_value();
    else
        return true;
}

} // namespace detail

struct EnumerableExtension {
    template <class S>
    static bool IsEmptyForSure(const S& sequence) {
        return detail::CertainlyEmpty(sequence);
    }

    /// Whether one of the class references names `name` (qualified-name
    /// equality, which ignores case).
    template <class R>
    static bool Any(const R& classTypeRefs, const quorvale::php::syntax::QualifiedName& name) {
        for (const auto& ref : classTypeRefs) {
            if (ref != nullptr && ref->ClassName() == name)
                return true;
        }
        return false;
    }

    /// The first's items, then the second's, read lazily: certainly empty
    /// parts are dropped, concatenations are flattened into the result
    /// rather than nested, and nothing is copied. Either argument may be a
    /// null pointer, a lasting sequence, a concatenation, or an array handed
    /// over by value (which the result keeps).
    template <class First, class Second>
    static ConcatEnumerator<detail::SequenceItemT<First>> ConcatSafe(First&& first, Second&& second) {
        ConcatEnumerator<detail::SequenceItemT<First>> result;
        result.AppendEnumerable(std::forward<First>(first));
        result.AppendEnumerable(std::forward<Second>(second));
        return result;
    }

    /// The items as an array: an array handed over by value is returned
    /// itself, storage and all; certainly empty gives an empty array.
    template <class S>
    static auto ToArraySafe(S&& sequence) {
        return quorvale::php::syntax::ListUtils::AsArray(std::forward<S>(sequence));
    }

    /// Adds every item of the sequence to `target` in order; a vector target
    /// takes a sized source in one step.
    template <class Target, class S>
    static void AddRange(Target& target, const S& sequence) {
        if constexpr (std::is_pointer_v<S>) {
            if (sequence != nullptr)
                AddRange(target, *sequence);
        } else {
            if (IsEmptyForSure(sequence))
                return;
            if constexpr (requires { target.insert(target.end(), sequence.begin(), sequence.end()); } &&
                          std::ranges::sized_range<const S>) {
                target.insert(target.end(), std::ranges::begin(sequence), std::ranges::end(sequence));
            } else if constexpr (detail::IndexedSequence<S>) {
                for (std::size_t i = 0; i < static_cast<std::size_t>(std::ranges::size(sequence)); ++i)
                    detail::Append(target, sequence[i]);
            } else {
                for (auto&& item : sequence)
                    detail::Append(target, item);
            }
        }
    }

    /// The present items of the sequence, filtered lazily.
    template <std::ranges::input_range S>
    static auto WhereNotNull(const S& sequence) {
        return std::views::all(sequence) | std::views::filter([](const auto& item) { return detail::IsPresent(item); });
    }

    /// True when `predicate` holds for every item (an empty list: true). A
    /// null list fails naming "array", a missing predicate naming "predicate".
    template <class L, class Predicate>
    static bool All(const L* list, Predicate&& predicate) {
        if (list == nullptr)
            throw quorvale::ArgumentNullException("array");
        return All(*list, std::forward<Predicate>(predicate));
    }

    template <detail::IndexedSequence L, class Predicate>
    static bool All(const L& list, Predicate&& predicate) {
        if (quorvale::php::controlflow::detail::IsMissing(predicate))
            throw quorvale::ArgumentNullException("predicate");
        for (std::size_t i = 0; i < static_cast<std::size_t>(std::ranges::size(list)); ++i) {
            if (!predicate(list[i]))
                return false;
        }
        return true;
    }

    /// Leaves `list` holding the items (first appearance order for the new
    /// ones) while the elements it keeps stay where they are. An empty list
    /// takes every item as it is.
    template <class List, class Items>
    static void UpdateList(List* list, const Items* items) {
        if (list == nullptr)
            throw quorvale::ArgumentNullException("list");
        if (items == nullptr)
            throw quorvale::ArgumentNullException("items");
        if (std::ranges::size(*list) == 0) {
            AddRange(*list, *items);
            return;
        }
        using T = std::ranges::range_value_t<const Items>;
        std::unordered_set<T> wanted(std::ranges::begin(*items), std::ranges::end(*items));
        for (std::size_t i = 0; i < static_cast<std::size_t>(std::ranges::size(*list));) {
            if (wanted.contains((*list)[i]))
                ++i;
            else
                detail::RemoveAt(*list, i);
        }
        for (const auto& kept : *list)
            wanted.erase(kept);
        for (const auto& item : *items) {
            if (wanted.erase(item) != 0)
                detail::Append(*list, item);
        }
    }

    template <class List, class Items>
    static void UpdateList(List& list, const Items& items) {
        UpdateList(&list, &items);
    }

    /// Pushes every item in order, so the last ends on top.
    template <class Stack, class S>
    static void PushRange(Stack& stack, const S* sequence) {
        if (sequence == nullptr)
            return;
        if constexpr (detail::IndexedSequence<S>) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(std::ranges::size(*sequence)); ++i)
                detail::Append(stack, (*sequence)[i]);
        } else {
            for (auto&& item : *sequence)
                detail::Append(stack, item);
        }
    }

    template <class Stack, class S>
    static void PushRange(Stack& stack, const S& sequence) {
        PushRange(stack, &sequence);
    }

    /// The distinct items (default equality) in order of first appearance.
    /// An array of fewer than 2 items handed over by value is returned itself.
    template <class S>
    static auto DistinctToArray(S&& sequence) {
        using T = detail::SequenceItemT<S>;
        using Plain = std::remove_cvref_t<S>;
        if constexpr (std::is_pointer_v<Plain>) {
            if (sequence == nullptr)
                return std::vector<T>();
            return DistinctToArray(*sequence);
        } else {
            if (IsEmptyForSure(sequence))
                return std::vector<T>();
            if constexpr (std::is_same_v<Plain, std::vector<T>>) {
                if (sequence.size() < 2)
                    return std::vector<T>(std::forward<S>(sequence));
            }
            std::unordered_set<T>* seen = nullptr;
            auto lease = quorvale::php::doccomments::ObjectPoolsExtensions::Scoped(
                quorvale::php::doccomments::HashSetPool<T>::Pool(), seen);
            std::vector<T> result;
            for (const auto& item : sequence) {
                if (seen->insert(item).second)
                    result.push_back(item);
            }
            return result;
        }
    }

    /// The items whose key (a qualified name, compared ignoring case) equals
    /// the key of an earlier item; items failing `predicate` take no part.
    /// A missing key selector fails naming "keySelector" once there are two
    /// items to compare.
    template <class T, class KeySelector, class Predicate = std::nullptr_t>
    static quorvale::php::controlflow::collections::ValueList<T>
    SelectDuplicities(std::span<const T> items, KeySelector&& keySelector, Predicate&& predicate = nullptr) {
        using quorvale::php::controlflow::collections::ValueList;
        using quorvale::php::controlflow::detail::IsMissing;
        const auto passes = [&](const T& item) {
            if constexpr (std::is_same_v<std::remove_cvref_t<Predicate>, std::nullptr_t>)
                return true;
            else
                return IsMissing(predicate) || static_cast<bool>(predicate(item));
        };
        if (items.size() < 2)
            return ValueList<T>();
        if (IsMissing(keySelector))
            throw quorvale::ArgumentNullException("keySelector");
        if (items.size() == 2) {
            if (!passes(items[0]) || !passes(items[1]))
                return ValueList<T>();
            if (keySelector(items[0]) == keySelector(items[1])) {
                ValueList<T> second(1);
                second.Add(items[1]);
                return second;
            }
            return ValueList<T>();
        }
        using Key = quorvale::php::syntax::QualifiedName;
        std::unordered_set<Key>* keys = nullptr;
        auto lease = quorvale::php::doccomments::ObjectPoolsExtensions::Scoped(
            quorvale::php::doccomments::HashSetPool<Key>::Pool(), keys);
        ValueList<T> duplicates;
        for (const T& item : items) {
            if (!passes(item))
                continue;
            if (!keys->insert(keySelector(item)).second)
                duplicates.Add(item);
        }
        return duplicates;
    }

    /// The items that are `U`s, as pointers of that type, in list order.
    template <class U, class L>
    static auto OfTypeToArray(const L* list) {
        using Item = std::ranges::range_value_t<const L>;
        if constexpr (std::is_pointer_v<Item>) {
            std::vector<U*> result;
            if (list != nullptr) {
                for (std::size_t i = 0; i < static_cast<std::size_t>(std::ranges::size(*list)); ++i) {
                    if (auto* typed = dynamic_cast<U*>((*list)[i]))
                        result.push_back(typed);
                }
            }
            return result;
        } else {
            std::vector<std::shared_ptr<U>> result;
            if (list != nullptr) {
                for (std::size_t i = 0; i < static_cast<std::size_t>(std::ranges::size(*list)); ++i) {
                    if (auto typed = std::dynamic_pointer_cast<U>((*list)[i]))
                        result.push_back(std::move(typed));
                }
            }
            return result;
        }
    }

    /// `selector(item, argument)` for every item, keeping the results that
    /// pass `predicate` (all when it is missing).
    template <class T, class Selector, class Argument, class Predicate = std::nullptr_t>
    static auto SelectWhereToArray(const std::vector<T>* array, Selector&& selector, const Argument& argument,
                                   Predicate&& predicate = nullptr) {
        using R = std::remove_cvref_t<std::invoke_result_t<Selector&, const T&, const Argument&>>;
        std::vector<R> result;
        if (array == nullptr)
            return result;
        for (const T& item : *array) {
            R selected = selector(item, argument);
            if constexpr (!std::is_same_v<std::remove_cvref_t<Predicate>, std::nullptr_t>) {
                if (!quorvale::php::controlflow::detail::IsMissing(predicate) && !predicate(selected))
                    continue;
            }
            result.push_back(std::move(selected));
        }
        return result;
    }

    /// `selector(item)` for every item, keeping the results that pass
    /// `predicate`.
    template <class T, class Selector, class Predicate>
    static auto SelectToArray(std::span<const T> items, Selector&& selector, Predicate&& predicate) {
        using R = std::remove_cvref_t<std::invoke_result_t<Selector&, const T&>>;
        std::vector<R> result;
        for (const T& item : items) {
            R selected = selector(item);
            if (predicate(selected))
                result.push_back(std::move(selected));
        }
        return result;
    }

    /// Runs `action` on each item in order; nothing for a null pointer.
    template <class S, class Action>
    static void ForEach(S* sequence, Action&& action) {
        if (sequence == nullptr)
            return;
        if constexpr (detail::IndexedSequence<std::remove_cv_t<S>>)
            quorvale::php::syntax::ListUtils::Foreach(*sequence, std::forward<Action>(action));
        else
            quorvale::php::syntax::CollectionUtils::Foreach(*sequence, std::forward<Action>(action));
    }
};

} // namespace php::kestrune::language::nodes

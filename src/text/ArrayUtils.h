// Comparing and joining arrays. An array is a `std::vector`; where a caller can
// have "no array" at all, the pointer forms take that as a null pointer.
#pragma once

#include "text/Exceptions.h"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {

namespace detail {
// Raw and smart pointers to objects; character pointers are left to `==`.
template <class T>
concept PointerLike = requires(const T& p) {
    p == nullptr;
    requires std::is_class_v<std::remove_cvref_t<decltype(*p)>>;
};
} // namespace detail

struct ArrayUtils {
    /// True for the same array (two missing ones included); false when exactly
    /// one is missing or the lengths differ; otherwise element by element.
    template <class T, class A>
    static bool Equals(const std::vector<T, A>* first, const std::vector<T, A>* second) {
        if (first == second)
            return true;
        if (first == nullptr || second == nullptr || first->size() != second->size())
            return false;
        for (std::size_t i = 0; i < first->size(); ++i) {
            if (!ElementEquals((*first)[i], (*second)[i]))
                return false;
        }
        return true;
    }

    template <class T, class A>
    static bool Equals(const std::vector<T, A>& first, const std::vector<T, A>& second) {
        return Equals(&first, &second);
    }

    /// Two elements are equal when they are the same object, or both present
    /// and equal by their own equality: pointer elements compare what they
    /// point at, and a missing element equals only a missing one.
    template <class T>
    static bool ElementEquals(const T& a, const T& b) {
        if constexpr (detail::PointerLike<T>) {
            if (a == b)
                return true;
            if (a == nullptr || b == nullptr)
                return false;
            if constexpr (requires { *a == *b; })
                return *a == *b;
            else
                return false;
        } else {
            return a == b;
        }
    }

    /// A new array of `x`'s elements followed by `y`'s; a missing `x` fails
    /// naming "x", a missing `y` naming "y".
    template <class T, class A>
    static std::vector<T, A> Concat(const std::vector<T, A>* x, const std::vector<T, A>* y) {
        if (x == nullptr)
            throw ArgumentNullException("x");
        if (y == nullptr)
            throw ArgumentNullException("y");
        std::vector<T, A> result;
        result.reserve(x->size() + y->size());
        result.insert(result.end(), x->begin(), x->end());
        result.insert(result.end(), y->begin(), y->end());
        return result;
    }

    template <class T, class A>
    static std::vector<T, A> Concat(const std::vector<T, A>& x, const std::vector<T, A>& y) {
        return Concat(&x, &y);
    }

    /// A new array of the elements followed by `item`; a missing array gives a
    /// one-element array.
    template <class T, class A>
    static std::vector<T, A> Concat(const std::vector<T, A>* array, T item) {
        std::vector<T, A> result;
        result.reserve((array != nullptr ? array->size() : 0) + 1);
        if (array != nullptr)
            result.insert(result.end(), array->begin(), array->end());
        result.push_back(std::move(item));
        return result;
    }

    template <class T, class A>
    static std::vector<T, A> Concat(const std::vector<T, A>& array, T item) {
        return Concat(&array, std::move(item));
    }
};

} // namespace quorvale::php::syntax

// Joining arrays and reading their last item. Arrays handed over by value are
// reused where the answer is one of them.
#pragma once

#include "types/EnumerationUtils.h"

#include <span>
#include <utility>
#include <vector>

namespace php::kestrune::language::nodes::helpers {

struct ArrayUtils {
    /// The last item, or a default item for an empty array.
    template <class T>
    static T LastOrDefault(const std::vector<T>& array) {
        return quorvale::php::controlflow::EnumerationUtils::LastOrDefault(array);
    }

    /// The first's items, then the second's. When one of them is empty the
    /// other is the answer as it is, so arrays moved in cost no copy.
    template <class T>
    static std::vector<T> Concat(std::vector<T> first, std::vector<T> second) {
        if (second.empty())
            return first;
        if (first.empty())
            return second;
        first.insert(first.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
        return first;
    }

    /// A new array of both spans' items.
    template <class T>
    static std::vector<T> Concat(std::span<const T> first, std::span<const T> second) {
        std::vector<T> result;
        result.reserve(first.size() + second.size());
        result.insert(result.end(), first.begin(), first.end());
        result.insert(result.end(), second.begin(), second.end());
        return result;
    }

    /// A new array of the span's items and `item` at the end.
    template <class T>
    static std::vector<T> Concat(std::span<const T> items, T item) {
        std::vector<T> result;
        result.reserve(items.size() + 1);
        result.insert(result.end(), items.begin(), items.end());
        result.push_back(std::move(item));
        return result;
    }
};

} // namespace php::kestrune::language::nodes::helpers

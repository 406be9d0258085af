// Small helpers over runs of values.
#pragma once

#include <span>
#include <type_traits>
#include <vector>

namespace quorvale::php::syntax {

class EnumerationUtils {
public:
    EnumerationUtils() = delete;

    /// A new array whose entry i is `selector(items[i])`, in order.
    template <class T, class F>
    static auto SelectToArray(std::span<const T> items, F&& selector) {
        using R = std::decay_t<std::invoke_result_t<F&, const T&>>;
        std::vector<R> result;
        result.reserve(items.size());
        for (const T& item : items)
            result.push_back(selector(item));
        return result;
    }
};

} // namespace quorvale::php::syntax

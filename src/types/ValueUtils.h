// Storing a value and learning whether it changed.
#pragma once

#include <utility>

namespace quorvale::php::controlflow {

struct ValueUtils {
    /// Stores `value` in `location`; true when it differs from what was there.
    template <class T>
    static bool ExchangeCompare(T& location, T value) {
        const bool changed = !(location == value);
        location = std::move(value);
        return changed;
    }
};

} // namespace quorvale::php::controlflow

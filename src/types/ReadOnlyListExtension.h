// Copying a list into a span.
#pragma once

#include "text/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <ranges>
#include <span>

namespace quorvale::php::controlflow {

struct ReadOnlyListExtension {
    /// Copies item i to slot i and returns the number copied. The list's
    /// count is read again after each item; a destination shorter than the
    /// list fails with an index error.
    template <class L, class T>
    static int32_t CopyTo(const L& list, std::span<T> destination) {
        std::size_t i = 0;
        for (; i < static_cast<std::size_t>(std::ranges::size(list)); ++i) {
            if (i >= destination.size())
                throw IndexOutOfRangeException();
            destination[i] = list[i];
        }
        return static_cast<int32_t>(i);
    }
};

} // namespace quorvale::php::controlflow

// Two string helpers of the editor services and the pop of a list used as a
// stack.
#pragma once

#include "text/Exceptions.h"
#include "text/Span.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quorvale::languageserver::utils {

class StringUtils {
public:
    StringUtils() = delete;

    /// The length of the common prefix, in UTF-16 code units.
    static int32_t MatchLeft(std::u16string_view a, std::u16string_view b) noexcept {
        const std::size_t shorter = std::min(a.size(), b.size());
        std::size_t i = 0;
        while (i < shorter && a[i] == b[i])
            ++i;
        return static_cast<int32_t>(i);
    }

    /// The characters of the span; a span past the end fails naming "span".
    static std::u16string_view Slice(std::u16string_view chars, php::syntax::Span span) {
        if (!span.IsValid() || span.End() > static_cast<int32_t>(chars.size()))
            throw ArgumentOutOfRangeException("span");
        return chars.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
    }
};

class EnumeratorExtension {
public:
    EnumeratorExtension() = delete;

    /// Removes and gives the last item; false and a default item when empty.
    template <class T>
    static bool TryPop(std::vector<T>& list, T& item) {
        if (list.empty()) {
            item = T();
            return false;
        }
        item = std::move(list.back());
        list.pop_back();
        return true;
    }
};

} // namespace quorvale::languageserver::utils

// The bracketed list the type-expression parser hands to a factory: type
// arguments, callable parameters or shape entries. It is either absent (no
// list was written) or a view of the items together with the extent of the
// list, brackets included. The items live only during the factory call.
#pragma once

#include "text/Span.h"

#include <cstddef>
#include <span>

namespace quorvale::php::doccomments {

template <class E>
class TypeNameArray {
public:
    /// No list.
    constexpr TypeNameArray() noexcept = default;
    constexpr TypeNameArray(std::span<const E> items, syntax::Span listSpan) noexcept
        : items_(items), listSpan_(listSpan), present_(true) {}

    constexpr bool IsNull() const noexcept { return !present_; }
    constexpr std::span<const E> Items() const noexcept { return items_; }
    constexpr std::size_t size() const noexcept { return items_.size(); }
    constexpr bool empty() const noexcept { return items_.empty(); }
    constexpr const E& operator[](std::size_t i) const { return items_[i]; }
    constexpr auto begin() const noexcept { return items_.begin(); }
    constexpr auto end() const noexcept { return items_.end(); }
    /// From the opening to the closing bracket; invalid when there is no list.
    constexpr syntax::Span ListSpan() const noexcept { return listSpan_; }

private:
    std::span<const E> items_{};
    syntax::Span listSpan_ = syntax::Span::Invalid();
    bool present_ = false;
};

} // namespace quorvale::php::doccomments

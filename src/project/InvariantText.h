// Culture-invariant helpers for the configuration readers, on top of the text
// core's Unicode properties: prefix, suffix, search and hashing that ignore
// case. None of them consults the user's locale.
#pragma once

#include "text/Unicode.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvale::utils {

using text::EqualsIgnoreAsciiCase;
using text::EqualsIgnoreCase;
using text::IsWhiteSpace;

inline std::u16string_view Trim(std::u16string_view text) noexcept {
    return text::TrimWhiteSpace(text);
}
bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) noexcept;
bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) noexcept;
/// First position of `needle` in `text` at or after `from`, ignoring case; npos when none.
std::size_t IndexOfIgnoreCase(std::u16string_view text, std::u16string_view needle, std::size_t from = 0) noexcept;
std::size_t HashIgnoreCase(std::u16string_view text) noexcept;

/// Hash and equality functors for unordered containers keyed ignoring case.
struct IgnoreCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept { return HashIgnoreCase(s); }
};
struct IgnoreCaseEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return EqualsIgnoreCase(a, b); }
};

} // namespace quorvale::utils

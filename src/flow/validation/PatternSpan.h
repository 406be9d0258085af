// Where a pattern's character stands in the string literal that wrote it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvale::php::nodes::validation {

struct PatternSpan {
    /// The offset in `literal` (the literal's source text, quotes included)
    /// of the pattern's character at `patternOffset` (UTF-16 units of the
    /// value), reading the escapes the literal's own quotes give; the closing
    /// quote for an offset at the value's end. None for a heredoc, a nowdoc or
    /// an offset the literal does not reach.
    static std::optional<int32_t> SourceOffset(std::u16string_view literal, int32_t patternOffset);
};

} // namespace quorvale::php::nodes::validation

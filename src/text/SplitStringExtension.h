// Splitting a text at separator characters without allocating.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <string_view>

namespace quorvale::text {

enum class StringComparison {
    Ordinal,
    /// Ordinal after the simple upper-case mapping of every code unit.
    OrdinalIgnoreCase,
};

/// Yields every piece, empty pieces included: a text ending in a separator
/// has a final empty piece and the empty text has one empty piece. Pieces are
/// views on the text, which must outlive the enumerator. A value: copying it
/// copies its position.
class SplitStringEnumerator {
public:
    SplitStringEnumerator(std::u16string_view text, std::u16string_view separators) noexcept
        : text_(text), separators_(separators) {}

    bool MoveNext() noexcept;
    /// The piece found by the last `MoveNext`.
    std::u16string_view Current() const noexcept { return current_; }
    /// Where the next piece begins (text length + 1 when done).
    int32_t Position() const noexcept { return position_; }
    /// The current piece relative to the text; invalid before the first `MoveNext`.
    php::syntax::Span CurrentSpan() const;
    /// Advances until the current piece equals one of `alternatives` (written
    /// as one text separated by "|"); false when the pieces ran out.
    bool MoveToAny(std::u16string_view alternatives, StringComparison comparison);

private:
    std::u16string_view text_;
    std::u16string_view separators_;
    int32_t position_ = 0;
    std::u16string_view current_;
    bool started_ = false;
};

/// A text and its separators, not yet started.
class SplitStringEnumerable {
public:
    SplitStringEnumerable(std::u16string_view text, std::u16string_view separators) noexcept
        : text_(text), separators_(separators) {}

    SplitStringEnumerator GetEnumerator() const noexcept { return SplitStringEnumerator(text_, separators_); }
    /// The span of the first piece equal to `value` (exact), or the invalid span.
    php::syntax::Span SpanOf(std::u16string_view value) const;

private:
    std::u16string_view text_;
    std::u16string_view separators_;
};

class SplitStringExtension {
public:
    static SplitStringEnumerable Split(std::u16string_view text, std::u16string_view separators) noexcept {
        return SplitStringEnumerable(text, separators);
    }
};

} // namespace quorvale::text

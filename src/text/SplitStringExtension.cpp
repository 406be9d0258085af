/*
 * Walks a text piece by piece: each MoveNext cuts at the next separator character and moves the
 * position past it. CurrentSpan works back from that position, so it describes the piece of the
 * latest MoveNext. MoveToAny and SpanOf are searches built on the same walk.
 */
#include "text/SplitStringExtension.h"

#include "text/Unicode.h"

namespace quorvale::text {

bool SplitStringEnumerator::MoveNext() noexcept {
    started_ = true;
    const auto length = static_cast<int32_t>(text_.size());
    // A position equal to the length still yields a piece: "a," gives "a", then an empty piece at
    // 2, and ends at 3.
    if (position_ > length) {
        current_ = {};
        return false;
    }
    std::u16string_view rest = text_.substr(static_cast<std::size_t>(position_));
    std::size_t found = separators_.empty() ? std::u16string_view::npos : rest.find_first_of(separators_);
    if (found == std::u16string_view::npos) {
        current_ = rest;
        position_ = length + 1;
    } else {
        current_ = rest.substr(0, found);
        position_ += static_cast<int32_t>(found) + 1;
    }
    return true;
}

php::syntax::Span SplitStringEnumerator::CurrentSpan() const {
    if (!started_)
        return php::syntax::Span::Invalid();
    const auto length = static_cast<int32_t>(current_.size());
    // The position is one past the piece's separator, or one past the text for the last piece:
    // "ab,c" ends with position 5, and 5 - 1 - 1 = 3.
    return php::syntax::Span(position_ - length - 1, length);
}

bool SplitStringEnumerator::MoveToAny(std::u16string_view alternatives, StringComparison comparison) {
    while (MoveNext()) {
        std::u16string_view rest = alternatives;
        for (;;) {
            std::size_t bar = rest.find(u'|');
            // Without a bar, npos makes this the whole rest, so empty alternatives match an empty
            // piece.
            std::u16string_view alternative = rest.substr(0, bar);
            bool equal = comparison == StringComparison::Ordinal ? alternative == current_
                                                                 : EqualsIgnoreCase(alternative, current_);
            if (equal)
                return true;
            if (bar == std::u16string_view::npos)
                break;
            rest.remove_prefix(bar + 1);
        }
    }
    return false;
}

php::syntax::Span SplitStringEnumerable::SpanOf(std::u16string_view value) const {
    SplitStringEnumerator pieces = GetEnumerator();
    while (pieces.MoveNext()) {
        if (pieces.Current() == value)
            return pieces.CurrentSpan();
    }
    return php::syntax::Span::Invalid();
}

} // namespace quorvale::text

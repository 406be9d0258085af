/*
 * Compares, slices and prints half-open ranges, checking a slice fully before the new span is
 * built.
 */
#include "text/Span.h"

#include "text/Exceptions.h"

#include <algorithm>

namespace quorvale::php::syntax {

void Span::ThrowOutOfRange(const char* parameter) {
    throw ArgumentOutOfRangeException(parameter);
}

bool Span::OverlapsWith(Span other) const noexcept {
    // An empty span inside another gives equal bounds, such as 2 < 2 for [2..2) in [0..5), hence
    // no overlap.
    return std::max(start_, other.start_) < std::min(End(), other.End());
}

bool Span::IntersectsWith(Span other) const noexcept {
    return End() >= other.start_ && other.End() >= start_;
}

Span Span::Slice(int32_t offset, int32_t count) const {
    if (offset < 0)
        throw ArgumentOutOfRangeException("offset");
    if (count < 0)
        throw ArgumentOutOfRangeException("count");
    // The invalid span has length -1, so even offset 0 fails here.
    if (offset > length_)
        throw ArgumentOutOfRangeException("offset");
    // Widened because offset 5 plus count 2147483647 does not fit in int32_t.
    if (int64_t(offset) + count > length_)
        throw ArgumentOutOfRangeException("count");
    return Span(start_ + offset, count);
}

std::string Span::ToUtf8String() const {
    return "[" + std::to_string(start_) + ".." + std::to_string(End()) + ")";
}

std::u16string Span::ToString() const {
    std::string s = ToUtf8String();
    return std::u16string(s.begin(), s.end());
}

} // namespace quorvale::php::syntax

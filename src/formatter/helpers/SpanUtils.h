// Span arithmetic of the formatter. A span is valid when its length is not
// negative; the invalid span is (0, -1).
//
// Ends are computed in 64 bits: the stream's end token starts at INT32_MAX,
// so start + length of a span near it does not fit 32 bits.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <span>

namespace quorvale::php::syntax::ast {
class ArrayItem;
}

namespace quorvale::php::formatter::helpers {

class SpanUtils {
public:
    SpanUtils() = delete;
    using Span = syntax::Span;

    static constexpr int64_t End(Span span) noexcept { return int64_t(span.Start()) + span.Length(); }
    /// A span from 64-bit bounds; invalid when either bound is negative,
    /// out of order or beyond 32 bits.
    static Span FromBounds(int64_t start, int64_t end) noexcept;

    /// (start, length); invalid when either is negative.
    static Span SafeSpan(int64_t start, int64_t length) noexcept;
    static Span SafeCombineSpan(Span a, Span b) noexcept;
    static Span CombineValid(Span a, Span b, Span c) noexcept;
    /// The gap from a's end to b's start.
    static Span SpanIntermission(Span a, Span b) noexcept;
    static Span SpanIntermission(int64_t start, Span b) noexcept;
    static Span SpanIntermission(Span a, int64_t end) noexcept;
    /// From the key's start (when there is a key) to the value's end.
    static Span ItemSpan(const syntax::ast::ArrayItem& item);
    static Span ItemsSpan(std::span<const syntax::ast::ArrayItem> items);
    static int32_t StartOrInvalid(Span span) noexcept { return span.IsValid() ? span.Start() : -1; }
    static int64_t EndOrInvalid(Span span) noexcept { return span.IsValid() ? End(span) : -1; }

    /// n characters from p; invalid for a negative p or n.
    static Span At(int64_t p, int64_t n) noexcept { return SafeSpan(p, n); }
    static Span First(Span s) noexcept { return s.IsValid() ? SafeSpan(s.Start(), 1) : Span::Invalid(); }
    static Span Last(Span s) noexcept { return s.IsValid() ? SafeSpan(End(s) - 1, 1) : Span::Invalid(); }
    /// Whether `outer` holds `inner` (both valid).
    static bool Contains(Span outer, Span inner) noexcept {
        return outer.IsValid() && inner.IsValid() && inner.Start() >= outer.Start() && End(inner) <= End(outer);
    }
};

} // namespace quorvale::php::formatter::helpers

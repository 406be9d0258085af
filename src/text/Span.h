// A range of a source text in UTF-16 code units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvale::php::syntax {

class Span {
public:
    /// The empty span at offset 0.
    constexpr Span() noexcept = default;
    /// Fails with an out-of-range argument error naming "start" or "length".
    /// Inline: the parser makes one for nearly every token and node.
    Span(int32_t start, int32_t length) : start_(start), length_(length) {
        if ((start | length) < 0) [[unlikely]]
            ThrowOutOfRange(start < 0 ? "start" : "length");
    }

    /// The only span with a negative length; stands for "no span".
    static constexpr Span Invalid() noexcept { return Span(0, -1, Unchecked{}); }

    /// A span from bounds; end < start fails naming "length".
    static Span FromBounds(int32_t start, int32_t end) {
        // Widen so that an extreme pair cannot overflow before the check.
        int64_t length = int64_t(end) - int64_t(start);
        if (length < 0 || length > INT32_MAX) [[unlikely]]
            ThrowOutOfRange("length");
        return Span(start, static_cast<int32_t>(length)); // checks the start
    }
    /// From the start of `first` to the end of `second`, without ordering them:
    /// a second span ending before the first starts fails naming "length".
    static Span Combine(Span first, Span second) { return FromBounds(first.Start(), second.End()); }

    constexpr int32_t Start() const noexcept { return start_; }
    constexpr int32_t Length() const noexcept { return length_; }
    constexpr int32_t End() const noexcept { return start_ + length_; }
    constexpr bool IsEmpty() const noexcept { return length_ == 0; }
    constexpr bool IsValid() const noexcept { return length_ >= 0; }

    /// A shared code unit is required: adjacent and empty spans never overlap.
    bool OverlapsWith(Span other) const noexcept;
    /// Touching spans, and empty spans at or inside the other one, intersect.
    bool IntersectsWith(Span other) const noexcept;
    /// The sub-span (Start + offset, count), checked against this span.
    Span Slice(int32_t offset, int32_t count) const;

    /// "[start..end)"; the invalid span prints as "[0..-1)".
    std::u16string ToString() const;
    std::string ToUtf8String() const;

    friend constexpr bool operator==(Span a, Span b) noexcept = default;
    std::size_t Hash() const noexcept { return static_cast<std::size_t>(static_cast<uint32_t>(start_ ^ length_)); }

private:
    struct Unchecked {};
    [[noreturn]] static void ThrowOutOfRange(const char* parameter);
    constexpr Span(int32_t start, int32_t length, Unchecked) noexcept : start_(start), length_(length) {}

    int32_t start_ = 0;
    int32_t length_ = 0;
};

} // namespace quorvale::php::syntax

template <>
struct std::hash<quorvale::php::syntax::Span> {
    std::size_t operator()(quorvale::php::syntax::Span s) const noexcept { return s.Hash(); }
};

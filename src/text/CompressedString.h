// One text kept either as it is or, when that saves memory against UTF-16, as
// raw DEFLATE bytes of its UTF-8 form. Nothing is cached: every read of a
// compressed text inflates it again.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvale::text::compression {

class CompressedString {
public:
    /// Characters read from a compressed string. They keep their storage
    /// alive by themselves, so they outlive the value they were read from.
    class Chars {
    public:
        Chars() noexcept = default;
        Chars(std::shared_ptr<const std::u16string> text, std::u16string_view view) noexcept
            : text_(std::move(text)), view_(view) {}
        explicit Chars(std::u16string text)
            : text_(std::make_shared<const std::u16string>(std::move(text))), view_(*text_) {}

        std::u16string_view View() const noexcept { return view_; }
        operator std::u16string_view() const noexcept { return view_; }
        const char16_t* data() const noexcept { return view_.data(); }
        std::size_t size() const noexcept { return view_.size(); }
        bool empty() const noexcept { return view_.empty(); }
        auto begin() const noexcept { return view_.begin(); }
        auto end() const noexcept { return view_.end(); }
        std::u16string ToString() const { return std::u16string(view_); }

    private:
        std::shared_ptr<const std::u16string> text_;
        std::u16string_view view_;
    };

    /// The absent text.
    CompressedString() noexcept = default;

    /// Texts of 8 characters or fewer, and texts whose compressed form would
    /// not be smaller than their UTF-16 form, are kept as they are; so is
    /// every text when `keepPlain` is set.
    static CompressedString Create(std::u16string text, bool keepPlain = false);
    /// The same at zlib's fastest level: for texts kept in bulk (a whole
    /// workspace as it loads), where the time to compress counts more than
    /// the last bytes.
    static CompressedString CreateFast(std::u16string text);

    /// The text; a compressed text is inflated anew on every call.
    std::u16string ToString() const;
    /// True when absent or the empty text (a compressed text is never empty).
    bool IsEmpty() const noexcept;
    /// True when the text is held as DEFLATE bytes.
    bool IsCompressed() const noexcept { return std::holds_alternative<Bytes>(value_); }

    /// The whole text.
    Chars AsSpan() const;
    /// The characters of `span`. A plain text is sliced with a bounds check
    /// (out-of-range error naming "span"); a compressed text is inflated only
    /// as far as the span reaches.
    Chars AsSpan(php::syntax::Span span) const;

    /// The compressed bytes, or an empty view for a plain or absent text.
    std::span<const uint8_t> CompressedBytes() const noexcept;

    /// Raw DEFLATE (no zlib or gzip wrapper) of the UTF-8 form, default level
    /// unless `fastest`.
    static std::vector<uint8_t> Compress(std::u16string_view text, bool fastest = false);
    /// Inflates raw DEFLATE bytes and reads them as UTF-8 (a byte order mark at
    /// the start selects its encoding instead). Empty bytes give the empty
    /// text; corrupt data fails with a format error; data that stops before
    /// its final block ends the text there.
    static std::u16string Decompress(std::span<const uint8_t> bytes);
    /// The characters of `span` only, inflating no further than needed. A span
    /// that the bytes do not hold fails with an invalid-operation error
    /// "Unexpected data length."; so do a negative span and one that no
    /// DEFLATE data of this size could inflate to, before anything is
    /// allocated for it.
    static std::u16string Decompress(std::span<const uint8_t> bytes, php::syntax::Span span);

private:
    static CompressedString Make(std::u16string text, bool keepPlain, bool fastest);

    using Text = std::shared_ptr<const std::u16string>;
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    std::variant<std::monostate, Text, Bytes> value_;
};

} // namespace quorvale::text::compression

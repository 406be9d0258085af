// Collects the value of a PHP string literal whose escapes produce raw bytes:
// a sequence of chunks, each holding either UTF-16 characters or bytes, in the
// order they were appended.
//
// Threading: a builder belongs to one thread; a finished `StringLiteralValue`
// never changes and may be read from any thread.
#pragma once

#include "syntax/ast/IStringLiteralValue.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace quorvale::php::syntax {

/// The source file's text encoding, as far as string values need it: appends
/// the text that `bytes` decode to. An empty function is "no encoding".
using TextEncoding = std::function<void(std::span<const std::uint8_t> bytes, std::u16string& out)>;

class PhpStringBuilder {
public:
    /// A run of characters or of bytes. Elements of `Data` past `Length` are
    /// spare room and mean nothing.
    struct Chunk {
        std::variant<std::monostate, std::vector<char16_t>, std::vector<std::uint8_t>> Data;
        int32_t Length = 0;

        /// True when the chunk holds (or now holds) an array of kind `K` with at
        /// least `capacity` elements; false when it holds the other kind. A
        /// growing array at least doubles. A negative capacity fails.
        template <class K>
        bool EnsureCapacity(int32_t capacity);

        /// Appends the chunk's text. A single byte is the character of the same
        /// code, whatever the encoding; longer byte runs are decoded.
        void ToString(std::u16string& builder, const TextEncoding& encoding) const;

        bool HoldsBytes() const noexcept { return std::holds_alternative<std::vector<std::uint8_t>>(Data); }
    };

    class ChunkList {
    public:
        /// Reserves `count` elements of kind `K` (char16_t or std::uint8_t) at the
        /// end of the value and returns them for the caller to fill; appends of
        /// one kind in a row share a chunk. A count of 0 or less gives an empty
        /// span and changes nothing.
        template <class K>
        std::span<K> GetAppendBuffer(int32_t count);

        /// The whole value as text; no encoding fails naming "encoding".
        std::u16string ToString(const TextEncoding& encoding) const;

        bool Contains8bitText() const noexcept;

        /// The chunk array, spare slots included; the first `Count()` are in use.
        std::span<const Chunk> Chunks() const noexcept { return chunks_; }
        int32_t Count() const noexcept { return count_; }

    private:
        std::vector<Chunk> chunks_;
        int32_t count_ = 0;
    };

    /// `encoding` decodes the byte chunks (the lexer's encoding).
    explicit PhpStringBuilder(TextEncoding encoding) : encoding_(std::move(encoding)) {}

    const TextEncoding& Encoding() const noexcept { return encoding_; }
    ChunkList& Chunks() noexcept { return chunks_; }
    const ChunkList& Chunks() const noexcept { return chunks_; }

    /// The finished value of a literal.
    class StringLiteralValue final : public ast::IStringLiteralValue {
    public:
        /// No encoding fails naming "encoding".
        StringLiteralValue(ChunkList chunks, TextEncoding encoding);

        bool Contains8bitText() const override { return chunks_.Contains8bitText(); }
        std::u16string ToString() const override { return chunks_.ToString(encoding_); }

        const TextEncoding& Encoding() const noexcept { return encoding_; }
        const ChunkList& Chunks() const noexcept { return chunks_; }

    private:
        ChunkList chunks_;
        TextEncoding encoding_;
    };

private:
    TextEncoding encoding_;
    ChunkList chunks_;
};

extern template bool PhpStringBuilder::Chunk::EnsureCapacity<char16_t>(int32_t);
extern template bool PhpStringBuilder::Chunk::EnsureCapacity<std::uint8_t>(int32_t);
extern template std::span<char16_t> PhpStringBuilder::ChunkList::GetAppendBuffer<char16_t>(int32_t);
extern template std::span<std::uint8_t> PhpStringBuilder::ChunkList::GetAppendBuffer<std::uint8_t>(int32_t);

} // namespace quorvale::php::syntax

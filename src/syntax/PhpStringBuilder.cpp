/*
 * Gathers a string literal's value as a row of chunks, each of UTF-16 characters or of bytes, and
 * turns it into text on request. GetAppendBuffer extends the last chunk while the kind stays the
 * same and opens a new one when it changes. ToString walks the chunks in order and passes byte
 * runs to the encoding.
 */
#include "syntax/PhpStringBuilder.h"

#include "text/Exceptions.h"
#include "text/ObjectPools.h"

#include <algorithm>

namespace quorvale::php::syntax {

template <class K>
bool PhpStringBuilder::Chunk::EnsureCapacity(int32_t capacity) {
    if (capacity < 0)
        throw ArgumentOutOfRangeException({});
    // A chunk without data takes the kind of the first request.
    if (std::holds_alternative<std::monostate>(Data)) {
        Data = std::vector<K>(static_cast<std::size_t>(capacity));
        return true;
    }
    auto* array = std::get_if<std::vector<K>>(&Data);
    if (array == nullptr)
        return false; // the other kind: the caller starts a new chunk
    // The vector's size is the room and Length the part in use. With 10 elements, a request for 12
    // grows to 20 and one for 25 grows to 25.
    if (array->size() < static_cast<std::size_t>(capacity))
        array->resize(std::max(static_cast<std::size_t>(capacity), array->size() * 2));
    return true;
}

// The template bodies are only in this file, so these two kinds are the ones other files can link
// to.
template bool PhpStringBuilder::Chunk::EnsureCapacity<char16_t>(int32_t);
template bool PhpStringBuilder::Chunk::EnsureCapacity<std::uint8_t>(int32_t);

void PhpStringBuilder::Chunk::ToString(std::u16string& builder, const TextEncoding& encoding) const {
    if (Length <= 0)
        return;
    if (const auto* chars = std::get_if<std::vector<char16_t>>(&Data)) {
        builder.append(chars->data(), static_cast<std::size_t>(Length));
    } else if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&Data)) {
        // Byte appends in a row share a chunk, so 0xC3 and 0xA9 appended separately still reach
        // the decoder together.
        if (Length == 1)
            builder.push_back(static_cast<char16_t>((*bytes)[0]));
        else
            encoding(std::span<const std::uint8_t>(bytes->data(), static_cast<std::size_t>(Length)), builder);
    }
}

// The returned span points into the chunk's vector. Fill it before the next append, which may
// reallocate that vector.
template <class K>
std::span<K> PhpStringBuilder::ChunkList::GetAppendBuffer(int32_t count) {
    static_assert(std::is_same_v<K, char16_t> || std::is_same_v<K, std::uint8_t>);
    if (count <= 0)
        return {};
    // EnsureCapacity both tests the kind and makes room. Three characters, two bytes and one
    // character end up as three chunks.
    if (count_ == 0 || !chunks_[count_ - 1].EnsureCapacity<K>(chunks_[count_ - 1].Length + count)) {
        ++count_;
        // Literals have few chunks: grow by five slots at a time.
        if (chunks_.size() < static_cast<std::size_t>(count_))
            chunks_.resize(static_cast<std::size_t>(count_) + 4);
        chunks_[count_ - 1] = Chunk{std::vector<K>(), 0};
        chunks_[count_ - 1].EnsureCapacity<K>(count);
    }
    // Looked up only now, since the resize above may have moved the chunks.
    Chunk& last = chunks_[count_ - 1];
    int32_t start = last.Length;
    last.Length += count;
    return std::span<K>(std::get<std::vector<K>>(last.Data))
        .subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

template std::span<char16_t> PhpStringBuilder::ChunkList::GetAppendBuffer<char16_t>(int32_t);
template std::span<std::uint8_t> PhpStringBuilder::ChunkList::GetAppendBuffer<std::uint8_t>(int32_t);

std::u16string PhpStringBuilder::ChunkList::ToString(const TextEncoding& encoding) const {
    // Checked first, so a missing encoding fails even for an empty value or one without bytes.
    if (!encoding)
        throw ArgumentNullException("encoding");
    if (count_ == 0)
        return {};
    auto& pool = text::ObjectPools::StringBuilderPool();
    auto builder = pool.Allocate();
    for (int32_t i = 0; i < count_; ++i)
        chunks_[i].ToString(*builder, encoding);
    std::u16string text(*builder);
    pool.Free(std::move(builder));
    return text;
}

// Goes by the chunk's kind, not its values: a lone byte 0x41 counts too.
bool PhpStringBuilder::ChunkList::Contains8bitText() const noexcept {
    for (int32_t i = 0; i < count_; ++i) {
        if (chunks_[i].HoldsBytes())
            return true;
    }
    return false;
}

PhpStringBuilder::StringLiteralValue::StringLiteralValue(ChunkList chunks, TextEncoding encoding)
    : chunks_(std::move(chunks)), encoding_(std::move(encoding)) {
    // Tests the member, as the parameter has already been moved from.
    if (!encoding_)
        throw ArgumentNullException("encoding");
}

} // namespace quorvale::php::syntax

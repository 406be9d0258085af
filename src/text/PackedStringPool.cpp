/*
 * Stores strings as sequences of shared words: AddString cuts a string at slashes and backslashes,
 * keeps each distinct word once as zero-terminated UTF-8 in a blob, and appends the words' blob
 * offsets plus a terminator to an entry array. A handle is the one-based index of a string's first
 * entry, and TryGetString walks from there to the terminator, joining the words again. Build
 * copies the builder's state into an immutable pool with 16-bit or 32-bit entries, in the same
 * order, so handles from the builder stay valid there.
 */
#include "text/PackedStringPool.h"

#include "text/Exceptions.h"
#include "text/Utf.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace quorvale::text::compression {
namespace {

// Both characters split, and which one was found is not recorded, so decoding puts kSeparator in
// place of either.
constexpr std::u16string_view kSplitAt = u"/\\";

// The view points into the blob, so it must not outlive the blob's storage. A word without a
// closing zero runs to the blob's end.
std::string_view WordAt(std::span<const uint8_t> blob, std::size_t offset) {
    const auto* begin = reinterpret_cast<const char*>(blob.data()) + offset;
    const auto* end = static_cast<const char*>(std::memchr(begin, 0, blob.size() - offset));
    return std::string_view(begin, end ? static_cast<std::size_t>(end - begin) : blob.size() - offset);
}

} // namespace

const std::shared_ptr<const PackedStringPool>& PackedStringPool::Empty() {
    static const std::shared_ptr<const PackedStringPool> empty =
        std::make_shared<const ShortPool>(std::vector<uint8_t>{}, std::vector<uint16_t>{});
    return empty;
}

template <typename Entry>
bool PackedStringPool::BasePool<Entry>::TryGetString(int32_t handle, std::u16string& text) const {
    text.clear();
    // Handle 0 stands for no string: it gives false and an empty text, whereas a stored "" has a
    // handle of its own and gives true.
    if (handle == 0)
        return false;
    if (handle < 0 || static_cast<std::size_t>(handle) - 1 > EntryCount())
        throw ArgumentOutOfRangeException("handle");
    std::span<const Entry> entries = EntriesFrom(static_cast<std::size_t>(handle) - 1);
    if (entries.empty())
        return false;
    std::span<const uint8_t> blob = Blob();

    // Size the result once: a word's UTF-16 length never exceeds its UTF-8 bytes.
    std::size_t capacity = 0;
    std::size_t count = 0;
    for (Entry entry : entries) {
        int32_t offset = EntryValue(entry);
        // A negative value is the terminator that closes this string; the entries after it belong
        // to later strings.
        if (offset < 0)
            break;
        capacity += WordAt(blob, static_cast<std::size_t>(offset)).size() + 1;
        ++count;
    }
    text.reserve(capacity);
    for (std::size_t i = 0; i < count; ++i) {
        // A separator only once something was written: a leading separator
        // is dropped, those in the middle are kept.
        if (!text.empty())
            text.push_back(kSeparator);
        AppendUtf8ToUtf16(text, WordAt(blob, static_cast<std::size_t>(EntryValue(entries[i]))));
    }
    return true;
}

template class PackedStringPool::BasePool<int32_t>;
template class PackedStringPool::BasePool<uint16_t>;
template class PackedStringPool::BasePool<uint32_t>;

int32_t PackedStringPool::CharSeparatedPoolBuilder::AddString(std::u16string_view chars) {
    std::unique_lock guard(lock_);
    // Adding "a/b" to an empty builder returns 1 and writes entries 0, 2, -1; the next string then
    // gets handle 4.
    auto handle = static_cast<int32_t>(entryCount_ + 1);
    // Empty words are kept: "a//b" has three words and "" has one.
    std::size_t from = 0;
    for (;;) {
        std::size_t at = chars.find_first_of(kSplitAt, from);
        std::u16string_view word = chars.substr(from, at == std::u16string_view::npos ? chars.npos : at - from);
        auto found = words_.find(word);
        int32_t offset = found != words_.end() ? found->second : AppendWord(word);
        AppendEntry(offset);
        if (at == std::u16string_view::npos)
            break;
        // After a trailing separator this equals the length, which substr accepts, so "a/" ends
        // with an empty word.
        from = at + 1;
    }
    AppendEntry(-1);
    return handle;
}

// Takes no lock itself: AddString calls it with lock_ held exclusively.
int32_t PackedStringPool::CharSeparatedPoolBuilder::AppendWord(std::u16string_view word) {
    std::string utf8 = Utf16ToUtf8(word);
    std::size_t needed = blobUsed_ + utf8.size() + 1;
    if (blob_.size() < needed)
        blob_.resize(std::max<std::size_t>(32, 2 * needed));
    auto offset = static_cast<int32_t>(blobUsed_);
    std::memcpy(blob_.data() + blobUsed_, utf8.data(), utf8.size());
    blob_[blobUsed_ + utf8.size()] = 0;
    blobUsed_ = needed;
    words_.emplace(std::u16string(word), offset);
    return offset;
}

void PackedStringPool::CharSeparatedPoolBuilder::AppendEntry(int32_t entry) {
    if (entryCount_ == entries_.size())
        entries_.resize(std::max<std::size_t>(16, 2 * entryCount_ + 2));
    entries_[entryCount_++] = entry;
}

bool PackedStringPool::CharSeparatedPoolBuilder::TryGetString(int32_t handle, std::u16string& text) const {
    // Held for the whole lookup, because a concurrent AddString may reallocate the arrays being
    // read.
    std::shared_lock guard(lock_);
    return BasePool<int32_t>::TryGetString(handle, text);
}

std::size_t PackedStringPool::CharSeparatedPoolBuilder::BlobLength() const {
    std::shared_lock guard(lock_);
    return blobUsed_;
}

std::shared_ptr<const PackedStringPool> PackedStringPool::CharSeparatedPoolBuilder::Build() const {
    // Read under the lock so that a concurrent AddString cannot tear the copy.
    std::shared_lock guard(lock_);
    // Even "" stores one zero byte, so an unused blob means that no string was added.
    if (blobUsed_ == 0)
        return Empty();
    // Copies only the used bytes, leaving out the spare room from growth.
    std::vector<uint8_t> blob(blob_.begin(), blob_.begin() + static_cast<std::ptrdiff_t>(blobUsed_));
    // Offsets stay below 0xFFFF here, so 0xFFFF is free for the terminator.
    if (blobUsed_ < 0xFFFF) {
        std::vector<uint16_t> entries(entryCount_);
        for (std::size_t i = 0; i < entryCount_; ++i)
            entries[i] = entries_[i] < 0 ? ShortPool::kTerminator : static_cast<uint16_t>(entries_[i]);
        return std::make_shared<const ShortPool>(std::move(blob), std::move(entries));
    }
    std::vector<uint32_t> entries(entryCount_);
    for (std::size_t i = 0; i < entryCount_; ++i)
        entries[i] = entries_[i] < 0 ? UIntPool::kTerminator : static_cast<uint32_t>(entries_[i]);
    return std::make_shared<const UIntPool>(std::move(blob), std::move(entries));
}

} // namespace quorvale::text::compression

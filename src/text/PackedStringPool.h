// Many path-like strings (URIs) stored as runs of shared words: each distinct
// word is kept once as UTF-8 in one byte blob, and a string is a run of word
// offsets ended by a terminator. A builder collects strings under a lock;
// `Build` makes a compact read-only copy whose offsets are 16-bit when the
// blob is small enough.
#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::text::compression {

/// A pool of strings looked up by handle. Handle 0 never names a string.
class PackedStringPool {
public:
    template <typename Entry>
    class BasePool;
    class CharSeparatedPoolBuilder;
    class ShortPool;
    class UIntPool;

    virtual ~PackedStringPool() = default;

    /// The string stored under `handle`, its words joined with "/". False for
    /// handle 0 and for a handle just past the last entry; a handle further
    /// beyond (or negative) fails with an out-of-range error naming "handle".
    virtual bool TryGetString(int32_t handle, std::u16string& text) const = 0;

    /// The pool that holds nothing.
    static const std::shared_ptr<const PackedStringPool>& Empty();

protected:
    static constexpr char16_t kSeparator = u'/';
};

/// The lookup shared by the builder and the built pools; `Entry` is the width
/// of one stored entry.
template <typename Entry>
class PackedStringPool::BasePool : public PackedStringPool {
public:
    bool TryGetString(int32_t handle, std::u16string& text) const override;

protected:
    /// The entries from `index` to the end; `index` may equal the count.
    virtual std::span<const Entry> EntriesFrom(std::size_t index) const = 0;
    /// An entry as a signed value; the terminator reads as -1.
    virtual int32_t EntryValue(Entry entry) const = 0;
    virtual std::span<const uint8_t> Blob() const = 0;
    /// The number of entries in use.
    virtual std::size_t EntryCount() const = 0;
};

/// A pool with 16-bit entries, used while the blob is below 0xFFFF bytes.
class PackedStringPool::ShortPool final : public PackedStringPool::BasePool<uint16_t> {
public:
    static constexpr uint16_t kTerminator = 0xFFFF;
    ShortPool(std::vector<uint8_t> blob, std::vector<uint16_t> entries)
        : blob_(std::move(blob)), entries_(std::move(entries)) {}

protected:
    std::span<const uint16_t> EntriesFrom(std::size_t index) const override {
        return std::span<const uint16_t>(entries_).subspan(index);
    }
    int32_t EntryValue(uint16_t entry) const override { return entry == kTerminator ? -1 : entry; }
    std::span<const uint8_t> Blob() const override { return blob_; }
    std::size_t EntryCount() const override { return entries_.size(); }

private:
    std::vector<uint8_t> blob_;
    std::vector<uint16_t> entries_;
};

/// A pool with 32-bit entries.
class PackedStringPool::UIntPool final : public PackedStringPool::BasePool<uint32_t> {
public:
    static constexpr uint32_t kTerminator = 0xFFFFFFFF;
    UIntPool(std::vector<uint8_t> blob, std::vector<uint32_t> entries)
        : blob_(std::move(blob)), entries_(std::move(entries)) {}

protected:
    std::span<const uint32_t> EntriesFrom(std::size_t index) const override {
        return std::span<const uint32_t>(entries_).subspan(index);
    }
    int32_t EntryValue(uint32_t entry) const override {
        return entry == kTerminator ? -1 : static_cast<int32_t>(entry);
    }
    std::span<const uint8_t> Blob() const override { return blob_; }
    std::size_t EntryCount() const override { return entries_.size(); }

private:
    std::vector<uint8_t> blob_;
    std::vector<uint32_t> entries_;
};

/// Collects strings split at "/" and "\\". `AddString` takes the write lock,
/// lookups share the read lock; the lock is not re-entrant.
class PackedStringPool::CharSeparatedPoolBuilder final : public PackedStringPool::BasePool<int32_t> {
public:
    CharSeparatedPoolBuilder() = default;

    /// Stores the string and returns its handle (its first entry's index + 1).
    int32_t AddString(std::u16string_view chars);
    bool TryGetString(int32_t handle, std::u16string& text) const override;
    /// A read-only copy of what was added so far; the builder stays usable.
    std::shared_ptr<const PackedStringPool> Build() const;

    /// Blob bytes in use.
    std::size_t BlobLength() const;

protected:
    std::span<const int32_t> EntriesFrom(std::size_t index) const override {
        return std::span<const int32_t>(entries_.data(), entryCount_).subspan(index);
    }
    int32_t EntryValue(int32_t entry) const override { return entry; }
    std::span<const uint8_t> Blob() const override { return std::span<const uint8_t>(blob_.data(), blobUsed_); }
    std::size_t EntryCount() const override { return entryCount_; }

private:
    struct WordHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
    };

    int32_t AppendWord(std::u16string_view word);
    void AppendEntry(int32_t entry);

    mutable std::shared_mutex lock_;
    std::unordered_map<std::u16string, int32_t, WordHash, std::equal_to<>> words_;
    std::vector<uint8_t> blob_;
    std::vector<int32_t> entries_;
    std::size_t blobUsed_ = 0;
    std::size_t entryCount_ = 0;
};

} // namespace quorvale::text::compression

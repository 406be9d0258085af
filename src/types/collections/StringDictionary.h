// A table keyed by text and looked up with a view, so that a slice of a
// larger text (a word under the caret, a token of a doc comment) is found
// without making a string. Lookups never allocate.
//
// Filled once, then only read: reads from any number of threads are safe once
// filling is over; filling itself is one thread's.
#pragma once

#include "text/Exceptions.h"
#include "text/SplitStringExtension.h"
#include "text/Unicode.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvale::php::controlflow::collections {

template <class T>
class StringDictionary {
public:
    struct Entry {
        std::u16string Key;
        T Value;
    };

    /// Keys compare ordinally, or ignoring case (simple case mapping, the
    /// same in every locale).
    explicit StringDictionary(text::StringComparison comparison = text::StringComparison::Ordinal) noexcept
        : ignoreCase_(comparison == text::StringComparison::OrdinalIgnoreCase) {}

    /// True and the value when a key matches; else false and a default value.
    /// A key longer than every key added is refused before it is hashed.
    bool TryGetValue(std::u16string_view key, T& value) const {
        if (static_cast<int64_t>(key.size()) > maxKeyLength_) {
            value = T{};
            return false;
        }
        if (const Entry* entry = Find(key)) {
            value = entry->Value;
            return true;
        }
        value = T{};
        return false;
    }

    /// Adds the key, or replaces the value of a matching key when `overwrite`
    /// is set (the stored key keeps its spelling). False when the key exists
    /// and `overwrite` is off.
    bool Add(std::u16string_view key, T value, bool overwrite) {
        // Raised first: a refused add still widens the shortcut.
        if (static_cast<int64_t>(key.size()) > maxKeyLength_)
            maxKeyLength_ = static_cast<int64_t>(key.size());
        auto& bucket = buckets_[GetStableHashCode(key)];
        for (Entry& entry : bucket) {
            if (KeyEquals(entry.Key, key)) {
                if (!overwrite)
                    return false;
                entry.Value = std::move(value);
                return true;
            }
        }
        if (bucket.empty())
            bucket.reserve(1);
        bucket.push_back(Entry{std::u16string(key), std::move(value)});
        ++count_;
        return true;
    }

    /// Adds a key that must not exist yet (an argument error when it does).
    void Add(std::u16string_view key, T value) {
        if (!Add(key, std::move(value), false))
            throw ArgumentException("", "An item with the same key has already been added.");
    }

    /// Adds or replaces.
    void Set(std::u16string_view key, T value) { Add(key, std::move(value), true); }

    /// Removes the entry whose key is exactly `key` (ordinal, whatever the
    /// table's comparison) when its value equals `value`.
    bool Remove(std::u16string_view key, const T& value) {
        const auto bucket = buckets_.find(GetStableHashCode(key));
        if (bucket == buckets_.end())
            return false;
        auto& entries = bucket->second;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->Key != key)
                continue;
            if (!(it->Value == value))
                return false;
            entries.erase(it);
            if (entries.empty())
                buckets_.erase(bucket);
            --count_;
            return true;
        }
        return false;
    }

    int32_t Count() const noexcept { return count_; }

    /// Two lanes over alternating characters, each character passed through
    /// the table's case mapping first, so that keys equal ignoring case hash
    /// alike. A U+0000 ends the key.
    uint32_t GetStableHashCode(std::u16string_view key) const noexcept {
        uint32_t h1 = 5381;
        uint32_t h2 = 5381;
        for (std::size_t i = 0; i < key.size(); i += 2) {
            char16_t c = key[i];
            if (c == 0)
                break;
            h1 = (h1 * 33u) ^ Map(c);
            if (i + 1 == key.size())
                break;
            c = key[i + 1];
            if (c == 0)
                break;
            h2 = (h2 * 33u) ^ Map(c);
        }
        return h1 + h2 * 1566083941u;
    }

    /// Every entry, bucket by bucket, each bucket's entries in the order they
    /// were added; the order of the buckets is not defined.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        Iterator() = default;
        const Entry& operator*() const { return bucket_->second[index_]; }
        const Entry* operator->() const { return &bucket_->second[index_]; }
        Iterator& operator++() {
            if (++index_ == bucket_->second.size()) {
                ++bucket_;
                index_ = 0;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept {
            return a.bucket_ == b.bucket_ && a.index_ == b.index_;
        }

    private:
        friend class StringDictionary;
        using BucketIterator = typename std::unordered_map<uint32_t, std::vector<Entry>>::const_iterator;
        explicit Iterator(BucketIterator bucket) : bucket_(bucket) {}

        BucketIterator bucket_{};
        std::size_t index_ = 0;
    };

    Iterator begin() const { return Iterator(buckets_.begin()); }
    Iterator end() const { return Iterator(buckets_.end()); }

    /// Writes every pair in enumeration order from `targetIndex` on; a target
    /// too short fails with an index error.
    void CopyTo(std::span<std::pair<std::u16string, T>> target, int32_t targetIndex) const {
        if (targetIndex < 0)
            throw IndexOutOfRangeException();
        std::size_t at = static_cast<std::size_t>(targetIndex);
        for (const Entry& entry : *this) {
            if (at >= target.size())
                throw IndexOutOfRangeException();
            target[at++] = {entry.Key, entry.Value};
        }
    }

private:
    char16_t Map(char16_t c) const noexcept { return ignoreCase_ ? text::ToLowerSimple(c) : c; }

    bool KeyEquals(std::u16string_view stored, std::u16string_view key) const noexcept {
        return ignoreCase_ ? text::EqualsIgnoreCase(stored, key) : stored == key;
    }

    const Entry* Find(std::u16string_view key) const noexcept {
        const auto bucket = buckets_.find(GetStableHashCode(key));
        if (bucket == buckets_.end())
            return nullptr;
        for (const Entry& entry : bucket->second) {
            if (KeyEquals(entry.Key, key))
                return &entry;
        }
        return nullptr;
    }

    std::unordered_map<uint32_t, std::vector<Entry>> buckets_;
    bool ignoreCase_;
    int32_t count_ = 0;
    // -1 while nothing was added, so that even the empty key is refused.
    int64_t maxKeyLength_ = -1;
};

} // namespace quorvale::php::controlflow::collections

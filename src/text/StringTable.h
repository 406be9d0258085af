// A lossy two-level cache of recently made strings: a small table per user in
// front of one process-wide table.
#pragma once

#include "text/IStringTable.h"
#include "text/ObjectPool.h"
#include "text/SharedString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quorvale::php::syntax {

/// Saves memory only: every call returns a string equal to its input, whether
/// or not it is shared.
///
/// Threading: a table (its local entries and counter) belongs to one user at a
/// time. The shared table takes no lock: each entry is an atomic word holding
/// the string and a count of readers currently looking at it, so a reader
/// compares a string only while it keeps it alive, and an eviction hands the
/// readers' holds over to the string's own count (split reference counting). Evicted strings are freed
/// when their last holder lets go; a race may lose an entry or miss a string
/// that is present, never return a wrong or freed string.
class StringTable final : public IStringTable {
    struct Key {
        explicit Key() = default;
    };

public:
    /// One slot of the local table; filled when `Text` is present.
    struct Entry {
        text::SharedString Text;
        int32_t HashCode = 0;
    };

    /// Gives a table back to the pool it came from.
    struct Releaser {
        void operator()(StringTable* table) const noexcept;
    };
    using Handle = std::unique_ptr<StringTable, Releaser>;

    /// A table from the process-wide pool (a new one when it is empty); it goes
    /// back when the handle is destroyed.
    static Handle Allocate();

    /// The empty text gives the shared empty string at once; otherwise the
    /// local entry, else the shared table's string, else a new string that is
    /// added to both.
    text::SharedString Add(std::u16string_view text);
    text::SharedString GetOrAdd(std::u16string_view text) override { return Add(text); }

    /// Uses only the shared table; evictions draw their victim from the shared,
    /// atomically advanced counter.
    static text::SharedString AddShared(std::u16string_view text);

    StringTable(Key, ObjectPool<StringTable>* pool);
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

private:
    static ObjectPool<StringTable>& Pool();
    static text::SharedString FindShared(std::u16string_view text, int32_t hash);
    /// `localCounter` is null for `AddShared`.
    static void InsertShared(const text::SharedString& text, int32_t hash, int32_t* localCounter);
    /// Adds `delta` (modulo 2^32) to a string's count and frees it at zero.
    static void AdjustCount(text::SharedString::Rep* rep, uint32_t delta) noexcept;

    std::array<Entry, 256> localTable_;
    int32_t localCounter_;
    ObjectPool<StringTable>* pool_;
};

} // namespace quorvale::php::syntax

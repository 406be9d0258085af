// The process-wide cache of parsed patterns: at most 256 entries under a
// reader-writer lock; a store beyond the limit evicts the entry least recently
// stored or found.
#pragma once

#include "pcre/CachedCodeEntry.h"

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

namespace ferntide::library::regularexpressions {

class RegexCache {
public:
    static constexpr size_t MaxEntries = 256;

    static RegexCache& Instance();

    /// The parse stored under the key, or null; a hit refreshes the entry's age.
    std::shared_ptr<const RegexTree> LookupCachedAndUpdate(const CachedCodeEntryKey& key);
    void CacheCode(CachedCodeEntryKey key, std::shared_ptr<const RegexTree> tree);

    size_t Count() const;
    bool Contains(const CachedCodeEntryKey& key) const;

private:
    void DropEntryFromCache();

    mutable std::shared_mutex lock_;
    std::unordered_map<CachedCodeEntryKey, std::unique_ptr<CachedCodeEntry>, CachedCodeEntryKeyHash> entries_;
    std::atomic<std::uint32_t> age_{0};
};

} // namespace ferntide::library::regularexpressions

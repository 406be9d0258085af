/*
 * Orders cached patterns by one shared counter: a store advances it, a hit copies its current
 * value into the entry, and the entry with the smallest age is evicted.
 */
#include "pcre/RegexCache.h"

#include <mutex>

namespace ferntide::library::regularexpressions {

RegexCache& RegexCache::Instance() {
    static RegexCache cache;
    return cache;
}

std::shared_ptr<const RegexTree> RegexCache::LookupCachedAndUpdate(const CachedCodeEntryKey& key) {
    std::shared_lock read(lock_);
    auto it = entries_.find(key);
    if (it == entries_.end())
        return nullptr;
    it->second->Age.store(age_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return it->second->Tree;
}

void RegexCache::CacheCode(CachedCodeEntryKey key, std::shared_ptr<const RegexTree> tree) {
    // The entry gets the counter's value before the increment: two stores get ages 0 and 1, and a
    // hit on the first then raises it to 2, so the second goes first.
    auto entry = std::make_unique<CachedCodeEntry>(std::move(tree), age_.fetch_add(1, std::memory_order_relaxed));
    size_t count;
    {
        std::unique_lock write(lock_);
        entries_.insert_or_assign(std::move(key), std::move(entry));
        count = entries_.size();
    }
    // The write lock is released by now, since DropEntryFromCache takes it again and a
    // shared_mutex is not recursive.
    if (count > MaxEntries)
        DropEntryFromCache();
}

void RegexCache::DropEntryFromCache() {
    std::unique_lock write(lock_);
    // Another thread may have evicted since the count was taken, so the size is tested again.
    if (entries_.size() <= MaxEntries)
        return;
    auto oldest = entries_.end();
    std::uint32_t oldestAge = 0;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        std::uint32_t age = it->second->Age.load(std::memory_order_relaxed);
        if (oldest == entries_.end() || age < oldestAge) {
            oldest = it;
            oldestAge = age;
        }
    }
    entries_.erase(oldest);
}

size_t RegexCache::Count() const {
    std::shared_lock read(lock_);
    return entries_.size();
}

bool RegexCache::Contains(const CachedCodeEntryKey& key) const {
    std::shared_lock read(lock_);
    return entries_.count(key) != 0;
}

} // namespace ferntide::library::regularexpressions

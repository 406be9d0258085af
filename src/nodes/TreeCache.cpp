/*
 * Keeps trees in a list ordered by last use, with a map from file to list position and a running
 * byte total; the three change together under one mutex. Removals move entries into a local list
 * declared before the lock's scope, so they are destroyed only once the mutex is released. Freed
 * inside that scope, a tree whose release led back into the cache would deadlock.
 */
#include "nodes/TreeCache.h"

namespace quorvale::php::nodes {

TreeCache& TreeCache::Instance() {
    // Never destroyed: files that leave it may be freed during the process's
    // own teardown, after function statics are gone.
    static TreeCache* const instance = std::make_unique<TreeCache>().release();
    return *instance;
}

void TreeCache::Keep(const void* file, std::shared_ptr<const void> tree, std::size_t bytes) {
    List released;
    {
        std::lock_guard lock(lock_);
        // The old entry leaves first, even when the new tree is null or over the budget; the file
        // then has no tree rather than an outdated one.
        if (auto found = index_.find(file); found != index_.end()) {
            bytes_ -= found->second->Bytes;
            released.splice(released.end(), order_, found->second);
            index_.erase(found);
        }
        if (tree && bytes <= budget_) {
            order_.push_front(Entry{file, std::move(tree), bytes});
            index_.emplace(file, order_.begin());
            bytes_ += bytes;
        }
        kept_.fetch_add(1, std::memory_order_relaxed);
        TrimNoLock(released, budget_);
    }
}

void TreeCache::Touch(const void* file) {
    std::lock_guard lock(lock_);
    // Splicing relinks the entry without invalidating its iterator, so the index needs no update.
    if (auto found = index_.find(file); found != index_.end() && found->second != order_.begin())
        order_.splice(order_.begin(), order_, found->second);
}

void TreeCache::Drop(const void* file) {
    List released;
    {
        std::lock_guard lock(lock_);
        auto found = index_.find(file);
        if (found == index_.end())
            return;
        bytes_ -= found->second->Bytes;
        released.splice(released.end(), order_, found->second);
        index_.erase(found);
    }
}

void TreeCache::Clear() {
    List released;
    {
        std::lock_guard lock(lock_);
        released.swap(order_);
        index_.clear();
        bytes_ = 0;
    }
}

void TreeCache::Shrink(std::size_t bytes) {
    List released;
    {
        std::lock_guard lock(lock_);
        TrimNoLock(released, bytes);
    }
}

void TreeCache::SetBudget(std::size_t bytes) {
    List released;
    {
        std::lock_guard lock(lock_);
        budget_ = bytes;
        TrimNoLock(released, budget_);
    }
}

std::size_t TreeCache::Budget() const {
    std::lock_guard lock(lock_);
    return budget_;
}

std::size_t TreeCache::Bytes() const {
    std::lock_guard lock(lock_);
    return bytes_;
}

std::size_t TreeCache::Count() const {
    std::lock_guard lock(lock_);
    return order_.size();
}

void TreeCache::TrimNoLock(List& released, std::size_t bytes) {
    // With entries of 3, 3 and 4 bytes, the last being the oldest, and a limit of 6, one pass
    // takes the total from 10 to 6 and stops.
    while (bytes_ > bytes && !order_.empty()) {
        auto oldest = std::prev(order_.end());
        bytes_ -= oldest->Bytes;
        index_.erase(oldest->File);
        released.splice(released.end(), order_, oldest);
    }
}

} // namespace quorvale::php::nodes

/*
 * Finds strings by hash and then by full comparison, with adds that build a new slot array and
 * swap it in under the exclusive lock while lookups scan under the shared one.
 */
#include "services/ReadOnlySpanCharSet.h"

#include <mutex>

namespace quorvale::php::languageserver::utils {

bool ReadOnlySpanCharSet::TryAdd(std::u16string_view text) {
    const std::size_t hash = Hash(text);
    std::unique_lock lock(lock_);
    // A new hash gets a null entry here, hence the null tests below.
    std::shared_ptr<const Slots>& slots = map_[hash];
    if (slots)
        for (const std::u16string& stored : *slots)
            if (stored == text)
                return false;
    // A longer copy replaces the array: readers keep the one they hold.
    auto grown = std::make_shared<Slots>();
    // Room for one more string is reserved before the copy, so the append needs no second
    // allocation.
    grown->reserve((slots ? slots->size() : 0) + 1);
    if (slots)
        *grown = *slots;
    grown->emplace_back(text);
    // `slots` refers to the map's own entry, so this assignment publishes the new array.
    slots = std::move(grown);
    return true;
}

bool ReadOnlySpanCharSet::TryGetSlot(std::u16string_view text, std::shared_ptr<const Slots>& slots,
                                     int32_t& index) const {
    const std::size_t hash = Hash(text);
    slots.reset();
    index = -1;
    std::shared_lock lock(lock_);
    auto found = map_.find(hash);
    if (found == map_.end())
        return false;
    const Slots& candidates = *found->second;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i] == text) {
            slots = found->second;
            index = static_cast<int32_t>(i);
            return true;
        }
    return false;
}

bool ReadOnlySpanCharSet::Contains(std::u16string_view text) const {
    std::shared_ptr<const Slots> slots;
    int32_t index = -1;
    return TryGetSlot(text, slots, index);
}

} // namespace quorvale::php::languageserver::utils

// A set of strings asked with a view of characters, so a lookup makes no
// string: the folder and file names that exclusions name.
#pragma once

#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::languageserver::utils {

/// Strings compare ordinally. A hash maps to the strings of that hash (its
/// slots); a slot array is never changed once published, only replaced by a
/// longer copy, so the slots a reader got stay valid and whole. Readers share
/// a lock; adds take it alone, so two threads adding the same hash never lose
/// one of the texts.
class ReadOnlySpanCharSet {
public:
    using Slots = std::vector<std::u16string>;

    /// Stores the text; false when it is present already.
    bool TryAdd(std::u16string_view text);
    /// Adds each string; the number that were new.
    template <class Strings>
    std::size_t TryAddRange(const Strings& strings) {
        std::size_t added = 0;
        for (const auto& text : strings)
            added += TryAdd(std::u16string_view(text)) ? 1 : 0;
        return added;
    }
    /// The slots of the text's hash and the index of the text in them; false
    /// with no slots and index -1 when absent.
    bool TryGetSlot(std::u16string_view text, std::shared_ptr<const Slots>& slots, int32_t& index) const;
    bool Contains(std::u16string_view text) const;

private:
    static std::size_t Hash(std::u16string_view text) noexcept { return std::hash<std::u16string_view>()(text); }

    mutable std::shared_mutex lock_;
    std::unordered_map<std::size_t, std::shared_ptr<const Slots>> map_;
};

} // namespace quorvale::php::languageserver::utils

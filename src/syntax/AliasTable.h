// The use declarations in force in a naming context: alias to target.
#pragma once

#include "syntax/Alias.h"
#include "syntax/QualifiedName.h"

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {

/// Enumerates in declaration order, so that every walk over the aliases (name
/// shortening, the printer) picks the same alias whatever the hashes are;
/// lookups go through a hash index. Assigning a key again replaces its target
/// and keeps its place. Nothing is ever removed.
class AliasTable {
public:
    using Entry = std::pair<Alias, QualifiedName>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = const_iterator;

    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

    /// The entry of `alias`, or `end()`.
    const_iterator find(const Alias& alias) const {
        auto found = index_.find(alias);
        return found == index_.end() ? entries_.end() : entries_.begin() + static_cast<std::ptrdiff_t>(found->second);
    }
    bool contains(const Alias& alias) const { return index_.find(alias) != index_.end(); }

    /// The target of `alias`, added (as the empty name) at the end when missing.
    QualifiedName& operator[](const Alias& alias) {
        auto [at, added] = index_.try_emplace(alias, entries_.size());
        if (added)
            entries_.emplace_back(alias, QualifiedName());
        return entries_[at->second].second;
    }

    /// Adds the entry at the end, or replaces the target of an existing key in
    /// its place; true when it was added.
    std::pair<const_iterator, bool> insert_or_assign(const Alias& alias, QualifiedName target) {
        auto [at, added] = index_.try_emplace(alias, entries_.size());
        if (added)
            entries_.emplace_back(alias, std::move(target));
        else
            entries_[at->second].second = std::move(target);
        return {entries_.begin() + static_cast<std::ptrdiff_t>(at->second), added};
    }

private:
    std::vector<Entry> entries_;
    std::unordered_map<Alias, std::size_t, AliasComparer, AliasComparer> index_;
};

} // namespace quorvale::php::syntax

/*
 * Groups a rule table by symbol id so that finding a symbol's rules takes two array reads instead
 * of a search. Lookups can share one immutable grouping, each adding its own bitset of present
 * entries, indexed by sorted place.
 */
#include "codesense/parser/RuleLookup.h"

#include "text/Exceptions.h"

#include <algorithm>
#include <numeric>

namespace quorvale::php::codesense::parser {

RuleLookup::Grouping::Grouping(std::span<const RuleEntry> table) : sorted_(table.begin(), table.end()) {
    // The bitset of present entries has MaxEntries places, so a larger table could not be
    // represented.
    if (table.size() > MaxEntries)
        throw ArgumentOutOfRangeException("table");
    std::vector<std::size_t> order(table.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stability keeps table order within a symbol, which AnyOf relies on.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return table[a].Symbol.Id < table[b].Symbol.Id; });
    sortedIndex_.resize(table.size());
    int32_t maxId = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted_[i] = table[order[i]];
        sortedIndex_[order[i]] = i;
        maxId = std::max(maxId, sorted_[i].Symbol.Id);
    }
    // Counts go one place past their id, then a running sum turns them into starts. Ids 0, 2, 2
    // give 0,1,0,2 and then 0,1,1,3, so group 2 is [1, 3). An empty table leaves one element and
    // no valid id.
    starts_.assign(static_cast<std::size_t>(maxId + 2), 0);
    for (const RuleEntry& entry : sorted_)
        ++starts_[static_cast<std::size_t>(entry.Symbol.Id + 1)];
    for (std::size_t i = 1; i < starts_.size(); ++i)
        starts_[i] += starts_[i - 1];
}

std::span<const RuleEntry> RuleLookup::Grouping::Group(int32_t symbolId) const noexcept {
    if (symbolId < 0 || static_cast<std::size_t>(symbolId) + 1 >= starts_.size())
        return {};
    auto begin = static_cast<std::size_t>(starts_[static_cast<std::size_t>(symbolId)]);
    auto end = static_cast<std::size_t>(starts_[static_cast<std::size_t>(symbolId) + 1]);
    return std::span<const RuleEntry>(sorted_.data() + begin, end - begin);
}

RuleLookup::RuleLookup(std::vector<RuleEntry> table) : grouping_(std::make_shared<Grouping>(table)) {
    for (std::size_t i = 0; i < table.size(); ++i)
        present_.set(i);
}

RuleLookup::RuleLookup(std::shared_ptr<const Grouping> grouping, const std::bitset<MaxEntries>& presentInTableOrder)
    : grouping_(std::move(grouping)) {
    // Moves each bit from table place to sorted place; grouping must not be null.
    for (std::size_t i = 0; i < grouping_->Size(); ++i)
        if (presentInTableOrder[i])
            present_.set(grouping_->SortedIndexOf(i));
}

std::vector<int32_t> RuleLookup::EntryNumbers(std::string_view symbol) const {
    std::vector<int32_t> numbers;
    AnyOf(SymbolTable::Intern(symbol).Id, [&](const RuleEntry& entry) {
        // Returning false keeps AnyOf going through the whole group.
        numbers.push_back(entry.Number);
        return false;
    });
    return numbers;
}

} // namespace quorvale::php::codesense::parser

// The rules of one recognition grouped by result symbol: an array indexed by
// interned symbol id, each group in table order.
#pragma once

#include "codesense/parser/SymbolTable.h"
#include "codesense/parser/rules/BaseRule.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quorvale::php::codesense::parser {

/// A table entry: the rule registered under a result symbol; `Number` is the
/// entry's place in the table (from 1).
struct RuleEntry {
    SymbolRef Symbol;
    const rules::BaseRule* Rule = nullptr;
    int32_t Number = 0;
};

class RuleLookup {
public:
    static constexpr std::size_t MaxEntries = 256;

    /// The grouping of a fixed table: entries sorted by symbol id and then by
    /// table order, with the start of every symbol's group. Built once; the
    /// rules must outlive it.
    class Grouping {
    public:
        explicit Grouping(std::span<const RuleEntry> table);
        std::span<const RuleEntry> Group(int32_t symbolId) const noexcept;
        std::size_t Size() const noexcept { return sorted_.size(); }
        /// The place of table entry `i` (in table order) in the sorted array.
        std::size_t SortedIndexOf(std::size_t i) const noexcept { return sortedIndex_[i]; }
        const RuleEntry* Data() const noexcept { return sorted_.data(); }

    private:
        std::vector<RuleEntry> sorted_;
        std::vector<int32_t> starts_; // per symbol id, size = ids + 1
        std::vector<std::size_t> sortedIndex_;
    };

    RuleLookup() = default;
    /// Every entry of the table present.
    explicit RuleLookup(std::vector<RuleEntry> table);
    /// The entries of `grouping` whose bit (by table place) is set.
    RuleLookup(std::shared_ptr<const Grouping> grouping, const std::bitset<MaxEntries>& presentInTableOrder);
    struct InGroupingOrder {};
    /// The bits already by place in the grouping (no mapping per lookup).
    RuleLookup(std::shared_ptr<const Grouping> grouping, const std::bitset<MaxEntries>& present, InGroupingOrder)
        : grouping_(std::move(grouping)), present_(present) {}

    /// Calls `f(entry)` for each present rule of the symbol, in table order,
    /// until it returns true; returns whether one did.
    template <class F>
    bool AnyOf(int32_t symbolId, F&& f) const {
        if (!grouping_)
            return false;
        std::span<const RuleEntry> group = grouping_->Group(symbolId);
        const std::size_t first = static_cast<std::size_t>(group.data() - grouping_->Data());
        for (std::size_t i = 0; i < group.size(); ++i)
            if (present_[first + i] && f(group[i]))
                return true;
        return false;
    }

    /// The table numbers of the symbol's present entries, in order.
    std::vector<int32_t> EntryNumbers(std::string_view symbol) const;

private:
    std::shared_ptr<const Grouping> grouping_;
    std::bitset<MaxEntries> present_; // by sorted place
};

} // namespace quorvale::php::codesense::parser

// One state of the LALR(1) automaton: an action table or a default action, and a goto table.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {

/// Action codes: n > 0 shifts and goes to state n, -r reduces by rule r
/// (-1 accepts), 0 is a syntax error; an absent table entry reads as 0.
///
/// Pairs are given flat (key, value, key, value, ...). The action pairs keep
/// their given order, which is the order of the expected tokens at a syntax
/// error. Lookups index a dense row over the span of the state's keys, built
/// once with the state; a state whose keys spread too far or whose values do
/// not fit the row's cells keeps a sorted copy and searches it instead.
class alignas(64) State {
public:
    State(int32_t number, std::span<const int32_t> actionPairs, std::span<const int32_t> gotoPairs);
    State(int32_t number, std::span<const int32_t> actionPairs);
    State(int32_t number, int32_t defaultAction);
    State(int32_t number, int32_t defaultAction, std::span<const int32_t> gotoPairs);

    int32_t Number() const noexcept { return number_; }
    int32_t DefaultAction() const noexcept { return defaultAction_; }
    bool HasActionTable() const noexcept { return actionTokens_ != nullptr; }
    bool HasGotoTable() const noexcept { return !gotos_.Empty(); }

    /// The action on `token`; 0 when the table has none.
    int32_t Action(int32_t token) const noexcept { return actions_.Find(token, 0); }
    /// The state after a reduction to `nonterminal`; -1 when the table has none.
    int32_t Goto(int32_t nonterminal) const noexcept { return gotos_.Find(nonterminal, -1); }
    /// The token codes of the action table, in the given order.
    const std::vector<int32_t>& ActionTokens() const noexcept { return actionTokens_ ? *actionTokens_ : NoTokens(); }

private:
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;

    /// One key-to-value table. A dense row holds the value of every key from
    /// the smallest on (`AbsentCell` for a key without one), so a lookup is
    /// one bounds check and one load.
    class Table {
    public:
        Table() = default;
        Table(std::span<const int32_t> pairs, const char* paramName);

        bool Empty() const noexcept { return length_ == 0 && !sorted_; }
        int32_t Find(int32_t key, int32_t absent) const noexcept {
            uint32_t index = static_cast<uint32_t>(key) - static_cast<uint32_t>(base_);
            if (index < length_) {
                int16_t cell = row_[index];
                return cell != AbsentCell ? cell : absent;
            }
            return sorted_ ? FindSorted(key, absent) : absent;
        }

    private:
        static constexpr int16_t AbsentCell = INT16_MIN;
        int32_t FindSorted(int32_t key, int32_t absent) const noexcept;

        int32_t base_ = 0;
        uint32_t length_ = 0;
        std::unique_ptr<int16_t[]> row_;
        std::unique_ptr<Pairs> sorted_; // only when there is no dense row
    };

    static const std::vector<int32_t>& NoTokens() noexcept;

    // The engine steps through `PackedTables`, built from these records; a
    // state itself is read for the expected tokens of a syntax error.
    int32_t number_;
    int32_t defaultAction_ = 0;
    Table actions_;
    Table gotos_;
    std::unique_ptr<const std::vector<int32_t>> actionTokens_; // null without an action table
};

} // namespace quorvale::php::syntax

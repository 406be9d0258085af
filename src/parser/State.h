// One state of the LALR(1) automaton: an action table or a default action, and a goto table.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {

/// Action codes: n > 0 shifts and goes to state n, -r reduces by rule r
/// (-1 accepts), 0 is a syntax error; an absent table entry reads as 0.
///
/// Pairs are given flat (key, value, key, value, ...). The action pairs keep
/// their given order, which is the order of the expected tokens at a syntax
/// error; lookups go through a sorted copy.
class State {
public:
    State(int32_t number, std::span<const int32_t> actionPairs, std::span<const int32_t> gotoPairs);
    State(int32_t number, std::span<const int32_t> actionPairs);
    State(int32_t number, int32_t defaultAction);
    State(int32_t number, int32_t defaultAction, std::span<const int32_t> gotoPairs);

    int32_t Number() const noexcept { return number_; }
    int32_t DefaultAction() const noexcept { return defaultAction_; }
    bool HasActionTable() const noexcept { return hasActions_; }
    bool HasGotoTable() const noexcept { return !gotos_.empty(); }

    /// The action on `token`; 0 when the table has none.
    int32_t Action(int32_t token) const noexcept;
    /// The state after a reduction to `nonterminal`; -1 when the table has none.
    int32_t Goto(int32_t nonterminal) const noexcept;
    /// The token codes of the action table, in the given order.
    const std::vector<int32_t>& ActionTokens() const noexcept { return actionTokens_; }

private:
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    static Pairs ToSortedPairs(std::span<const int32_t> pairs, const char* paramName);
    static int32_t Find(const Pairs& pairs, int32_t key, int32_t absent) noexcept;

    int32_t number_;
    int32_t defaultAction_ = 0;
    bool hasActions_ = false;
    Pairs actions_;
    Pairs gotos_;
    std::vector<int32_t> actionTokens_;
};

} // namespace quorvale::php::syntax

// The automaton's actions and gotos packed into a few small shared arrays, for the engine's loop.
#pragma once

#include "parser/State.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {

/// The lookups of `State::Action` and `State::Goto` over all states at once,
/// in a form small enough to stay in the first-level cache: the engine reads
/// a table on every step, and the states' own rows (a record and two
/// separately allocated rows each) spread over hundreds of kilobytes.
///
/// Actions: token codes are first mapped to dense terminal indices. Each
/// action state keeps its most common action (mostly a reduction on many
/// lookaheads) as its default, and those entries leave the packed rows. Every state's remaining entries
/// are laid over one shared slot array at the state's own base (rows with the
/// same entries share one); a slot records the terminal it belongs to, so a
/// lookup that lands on another row's slot reads as absent. A token absent
/// from the slots takes the default only where the state has an action for
/// it, which a bit set of the state's terminals (shared between states with
/// the same terminals) tells: an error is found in the same state as before,
/// with the same expected tokens.
///
/// Gotos: per nonterminal, the most common target is its default and the
/// other (state, target) pairs are packed the same way, checked by state.
/// Where a state has no goto on a nonterminal, the default is read; the
/// engine only asks for a goto the automaton has.
class PackedTables {
public:
    /// Built from the states' own lookups, probing the nonterminal codes -1
    /// to -(nonterminalCount - 1). Fails with an argument error when a token
    /// code, an action or a target does not fit the packed form.
    PackedTables(const std::vector<State>& states, std::size_t nonterminalCount);

    /// Per state: where its row starts, its default, and its terminal set.
    struct StateRow {
        int32_t Base;
        int16_t DefaultAction; // the action of a state without a table, else its default reduction or 0
        uint16_t TerminalSet;  // `NoActionTable` for a state that reads no token
    };
    static constexpr uint16_t NoActionTable = UINT16_MAX;

    const StateRow& Row(int32_t state) const noexcept { return rows_[static_cast<std::size_t>(state)]; }
    static bool HasActionTable(const StateRow& row) noexcept { return row.TerminalSet != NoActionTable; }

    /// The action of a state with a table on `token`: as `State::Action`.
    /// Every base is at least 0 and the slots run on past the last base by
    /// the keys' width, so a lookup needs no bounds check; a code without
    /// actions reads as a terminal that no row and no set has.
    int32_t Action(const StateRow& row, int32_t token) const noexcept { return ActionOn(row, TerminalOf(token)); }
    /// The dense index of a token code: the engine maps each look-ahead once,
    /// however many states then read it.
    uint32_t TerminalOf(int32_t token) const noexcept {
        return static_cast<uint32_t>(token) < codeCount_ ? terminalIndex_[static_cast<std::size_t>(token)]
                                                         : noTerminal_;
    }
    /// `Action` on a token's index (`TerminalOf`).
    int32_t ActionOn(const StateRow& row, uint32_t terminal) const noexcept {
        const Slot slot = actionSlots_[static_cast<std::size_t>(row.Base) + terminal];
        if (slot.Check == terminal)
            return slot.Value;
        // A state without a default has the empty set.
        return InSet(row.TerminalSet, terminal) ? row.DefaultAction : 0;
    }
    int32_t Action(int32_t state, int32_t token) const noexcept {
        const StateRow& row = Row(state);
        return HasActionTable(row) ? Action(row, token) : 0;
    }

    /// The state after a reduction to `nonterminal` (a negative code) from
    /// `state`: as `State::Goto` where the state has one; -1 for a
    /// nonterminal without gotos.
    int32_t Goto(int32_t state, int32_t nonterminal) const noexcept {
        const uint32_t index = static_cast<uint32_t>(-static_cast<int64_t>(nonterminal));
        if (index >= gotoRows_.size())
            return -1;
        return GotoIn(GotoRowOf(nonterminal), state);
    }

    /// A nonterminal's gotos: where its pairs start and its most common target.
    struct GotoRow {
        int32_t Base;
        int32_t DefaultTarget;
    };
    /// The gotos of a nonterminal the tables know (`HasNonterminal`); the
    /// engine looks them up once per rule rather than on every reduction.
    const GotoRow& GotoRowOf(int32_t nonterminal) const noexcept {
        return gotoRows_[static_cast<std::size_t>(-static_cast<int64_t>(nonterminal))];
    }
    /// `Goto` from the nonterminal's gotos.
    int32_t GotoIn(const GotoRow& row, int32_t state) const noexcept {
        const Slot slot = gotoSlots_[static_cast<std::size_t>(row.Base) + static_cast<std::size_t>(state)];
        return slot.Check == static_cast<uint32_t>(state) ? slot.Value : row.DefaultTarget;
    }
    bool HasNonterminal(int32_t nonterminal) const noexcept {
        return nonterminal <= 0 && static_cast<uint64_t>(-static_cast<int64_t>(nonterminal)) < gotoRows_.size();
    }

    /// The bytes of the packed arrays.
    std::size_t ByteSize() const noexcept;

private:
    using Entries = std::vector<std::pair<uint32_t, int16_t>>; // (key, value), keys ascending
    struct Slot {
        uint16_t Check; // the terminal (actions) or the state (gotos) the slot belongs to
        int16_t Value;
    };
    static constexpr uint16_t FreeSlot = UINT16_MAX; // the check of an unused slot: no terminal or state
    static constexpr uint32_t SetWords = 4;          // 256 terminals at most, with the one for codes without actions

    /// Lays rows with keys below `keyCount` over `slots`; returns each row's
    /// base (rows without entries share one where nothing is found).
    static std::vector<int32_t> Pack(const std::vector<Entries>& rows, uint32_t keyCount, std::vector<Slot>& slots);
    bool InSet(uint16_t set, uint32_t terminal) const noexcept {
        return (terminalSets_[set * SetWords + terminal / 64] >> (terminal % 64)) & 1;
    }

    std::vector<StateRow> rows_;
    std::vector<uint16_t> terminalIndex_; // token code -> terminal index
    uint32_t codeCount_ = 0;              // the codes `terminalIndex_` covers
    uint32_t noTerminal_ = 0;             // the index of every code without actions, after the others
    std::vector<Slot> actionSlots_;
    std::vector<uint64_t> terminalSets_;
    std::vector<GotoRow> gotoRows_; // by negated nonterminal code
    std::vector<Slot> gotoSlots_;
};

} // namespace quorvale::php::syntax

/*
 * Flattens per-state actions and per-nonterminal gotos into two slot arrays, where a row's entry
 * for a key sits at the row's base plus that key. The constructor works in a fixed order: it
 * numbers the terminals, builds the action rows and terminal sets, packs them, then builds and
 * packs the goto rows. In both halves a row's most common value is taken out as its default and
 * the rest goes to Pack, which returns the bases to store. Input too large for the narrow cells,
 * codes or sets ends construction with an ArgumentException.
 */
#include "parser/PackedTables.h"

#include "text/Exceptions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <map>
#include <numeric>
#include <string>

namespace quorvale::php::syntax {

namespace {

// Values from -32768 to 32767 pass. Anything else throws, because a bare cast would turn 40000
// into -25536, a different action or target.
int16_t ToCell(int32_t value, const char* what) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw ArgumentException("states", std::string(what) + " does not fit the packed tables.");
    return static_cast<int16_t>(value);
}

/// The most common value of the entries; the smallest among equally common ones.
int16_t MostCommon(const std::vector<std::pair<uint32_t, int16_t>>& entries) {
    std::vector<int16_t> values;
    values.reserve(entries.size());
    for (const auto& entry : entries)
        values.push_back(entry.second);
    std::sort(values.begin(), values.end());
    // The entries must not be empty, as the first value is read unconditionally; both callers
    // check before the call.
    int16_t best = values.front();
    std::size_t bestCount = 0;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t j = i;
        while (j < values.size() && values[j] == values[i])
            ++j;
        // Strictly greater, so the earlier run wins a tie: 5, -3, 5, -3 sorts to -3, -3, 5, 5 and
        // gives -3.
        if (j - i > bestCount) {
            best = values[i];
            bestCount = j - i;
        }
        i = j;
    }
    return best;
}

} // namespace

std::vector<int32_t> PackedTables::Pack(const std::vector<Entries>& rows, uint32_t keyCount, std::vector<Slot>& slots) {
    // Largest rows first, each at the lowest base where all its slots are free
    // and no other row starts: a slot's check then names its row's key only.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so rows of equal size keep their input order and the same input gives the same
    // layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a].size() > rows[b].size(); });
    std::vector<int64_t> bases(rows.size(), -1);
    std::map<Entries, int64_t> placed;
    // The slots in use as bits, tested a word of a row at a time.
    std::vector<uint64_t> used;
    std::vector<uint8_t> takenBases;
    const auto bitsAt = [&](std::size_t position) {
        const std::size_t word = position / 64, shift = position % 64;
        const uint64_t low = used[word] >> shift;
        // Shifting by 64 is undefined, so an aligned position returns its word alone. Any other
        // position also reads the next word, which must exist.
        return shift == 0 ? low : low | used[word + 1] << (64 - shift);
    };
    std::size_t firstFree = 0;
    for (std::size_t i : order) {
        const Entries& row = rows[i];
        if (row.empty())
            continue;
        // Keys ascend, so the last is the largest. Keeping it below keyCount lets the padding
        // added at the end cover every lookup.
        if (row.back().first >= keyCount)
            throw ArgumentException("states", "A key does not fit the packed tables.");
        // Rows with equal entries answer every key alike, so they may share a base; different rows
        // may not.
        if (auto it = placed.find(row); it != placed.end()) {
            bases[i] = it->second;
            continue;
        }
        // Candidates put the row's first key at or after the first free slot;
        // 64 of them are tested at once, one word per key.
        const std::size_t firstKey = row.front().first;
        const std::size_t width = row.back().first - firstKey;
        std::size_t base = 0;
        // Starting no lower than the first key keeps the base from going negative. For keys 2 and
        // 5 with slots 2 and 6 in use, the window starts at 2, offsets 0, 1 and 4 drop out, and
        // offset 2 gives base 2 with slots 4 and 7.
        for (std::size_t window = std::max(firstFree, firstKey);; window += 64) {
            // The last key can read one word beyond its own, hence two more than the word index.
            // The extra 1024 words make regrowth rare.
            if (used.size() < (window + width) / 64 + 2)
                used.resize((window + width) / 64 + 2 + 1024, 0);
            uint64_t free = ~uint64_t{0};
            for (std::size_t k = 0; free != 0 && k < row.size(); ++k)
                free &= ~bitsAt(window + row[k].first - firstKey);
            for (; free != 0; free &= free - 1) {
                base = window + static_cast<std::size_t>(std::countr_zero(free)) - firstKey;
                // If a row with key 3 has base 10, slot 13 checks 3. A different row at base 10
                // without key 3 would match it by mistake, while one at base 11 looks there for
                // key 2 and misses.
                if (base >= takenBases.size() || !takenBases[base])
                    break;
            }
            if (free != 0)
                break;
        }
        const std::size_t end = base + row.back().first + 1;
        if (end > slots.size())
            slots.resize(end, Slot{FreeSlot, 0});
        for (const auto& [key, value] : row) {
            used[(base + key) / 64] |= uint64_t{1} << ((base + key) % 64);
            slots[base + key] = Slot{static_cast<uint16_t>(key), value};
        }
        // Bits are never cleared, so this mark only moves forward and later searches skip the full
        // prefix.
        while (firstFree / 64 < used.size() && ((used[firstFree / 64] >> (firstFree % 64)) & 1))
            ++firstFree;
        if (base >= takenBases.size())
            takenBases.resize(base + 1, 0);
        takenBases[base] = 1;
        bases[i] = static_cast<int64_t>(base);
        placed.emplace(row, bases[i]);
    }
    // Rows without entries start past every slot in use, where nothing is
    // found; the slots then run on by the keys' width past the last base.
    const int64_t emptyBase = static_cast<int64_t>(slots.size());
    // Any base plus a key below keyCount now stays inside the array, including the base shared by
    // empty rows.
    slots.resize(slots.size() + keyCount, Slot{FreeSlot, 0});
    if (slots.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        throw ArgumentException("states", "The packed tables are too large.");
    std::vector<int32_t> result;
    result.reserve(bases.size());
    for (int64_t base : bases)
        result.push_back(static_cast<int32_t>(base < 0 ? emptyBase : base));
    return result;
}

PackedTables::PackedTables(const std::vector<State>& states, std::size_t nonterminalCount) {
    // State numbers serve as 16-bit checks in the goto slots, so they must stay below the free
    // mark.
    if (states.size() >= FreeSlot)
        throw ArgumentException("states", "Too many states for the packed tables.");

    // Terminal indices, in the order of the token codes; one more for every
    // code without actions.
    std::vector<int32_t> codes;
    for (const State& state : states)
        codes.insert(codes.end(), state.ActionTokens().begin(), state.ActionTokens().end());
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    // At most 255 real terminals, which leaves an index within the set's 256 bits for codes
    // without actions.
    if (codes.size() >= SetWords * 64)
        throw ArgumentException("states", "Too many terminals for the packed tables.");
    if (!codes.empty() && (codes.front() < 0 || codes.back() >= static_cast<int32_t>(FreeSlot)))
        throw ArgumentException("states", "A token code does not fit the packed tables.");
    noTerminal_ = static_cast<uint32_t>(codes.size());
    codeCount_ = codes.empty() ? 0 : static_cast<uint32_t>(codes.back()) + 1;
    // Codes 0, 40 and 41 get indices 0, 1 and 2; codes 1 to 39 keep index 3, as do codes from 42
    // up, which lie beyond the array.
    terminalIndex_.assign(codeCount_, static_cast<uint16_t>(noTerminal_));
    for (std::size_t i = 0; i < codes.size(); ++i)
        terminalIndex_[static_cast<std::size_t>(codes[i])] = static_cast<uint16_t>(i);

    // Action rows without their defaults, and the terminal sets (the empty
    // one first).
    std::vector<Entries> actionRows(states.size());
    std::map<std::array<uint64_t, SetWords>, uint16_t> sets{{{}, 0}};
    terminalSets_.assign(SetWords, 0);
    rows_.reserve(states.size());
    for (std::size_t s = 0; s < states.size(); ++s) {
        const State& state = states[s];
        if (!state.HasActionTable()) {
            rows_.push_back({0, ToCell(state.DefaultAction(), "A default action"), NoActionTable});
            continue;
        }
        Entries entries;
        std::array<uint64_t, SetWords> set{};
        for (int32_t token : state.ActionTokens()) {
            const int32_t action = state.Action(token);
            if (action == 0)
                continue; // an explicit error reads as an absent entry
            const uint32_t terminal = terminalIndex_[static_cast<std::size_t>(token)];
            entries.emplace_back(terminal, ToCell(action, "An action"));
            // The set is filled before the default's entries are removed, since it alone tells a
            // token that takes the default from an error.
            set[terminal / 64] |= uint64_t{1} << (terminal % 64);
        }
        // Pack needs ascending keys, and the removal below keeps the order.
        std::sort(entries.begin(), entries.end());
        const int16_t defaultAction = entries.empty() ? 0 : MostCommon(entries);
        // With (2, -7), (5, -7) and (9, 12) only (9, 12) is packed. Terminal 2 then reads -7
        // through the set, and terminal 3 reads 0.
        std::erase_if(entries, [&](const auto& entry) { return entry.second == defaultAction; });
        // The size is read before the insertion, so a new set's number matches the place where its
        // words are appended.
        auto [it, added] = sets.emplace(set, static_cast<uint16_t>(sets.size()));
        if (added) {
            if (sets.size() >= NoActionTable)
                throw ArgumentException("states", "Too many terminal sets for the packed tables.");
            terminalSets_.insert(terminalSets_.end(), set.begin(), set.end());
        }
        rows_.push_back({0, defaultAction, it->second});
        actionRows[s] = std::move(entries);
    }
    // One key more than there are terminals, so a lookup for a code without actions also stays in
    // bounds.
    const std::vector<int32_t> actionBases = Pack(actionRows, noTerminal_ + 1, actionSlots_);
    for (std::size_t s = 0; s < states.size(); ++s)
        rows_[s].Base = actionBases[s];

    // Goto rows by nonterminal, keyed by state, without their defaults.
    std::vector<Entries> gotoRows(nonterminalCount);
    gotoRows_.assign(nonterminalCount, GotoRow{0, -1});
    // Index 0 stands for no nonterminal and keeps the target -1, as does a nonterminal without
    // gotos.
    for (std::size_t k = 1; k < nonterminalCount; ++k) {
        const int32_t nonterminal = -static_cast<int32_t>(k);
        Entries entries;
        for (std::size_t s = 0; s < states.size(); ++s) {
            const int32_t target = states[s].Goto(nonterminal);
            if (target != -1)
                entries.emplace_back(static_cast<uint32_t>(s), ToCell(target, "A goto target"));
        }
        if (entries.empty())
            continue;
        const int16_t defaultTarget = MostCommon(entries);
        // States are visited in order, so the keys already ascend. If all targets agree, the row
        // becomes empty and lookups read the default.
        std::erase_if(entries, [&](const auto& entry) { return entry.second == defaultTarget; });
        gotoRows_[k].DefaultTarget = defaultTarget;
        gotoRows[k] = std::move(entries);
    }
    const std::vector<int32_t> gotoBases = Pack(gotoRows, static_cast<uint32_t>(states.size()), gotoSlots_);
    for (std::size_t k = 0; k < nonterminalCount; ++k)
        gotoRows_[k].Base = gotoBases[k];
}

// Counts elements in use, not spare vector capacity or the object itself.
std::size_t PackedTables::ByteSize() const noexcept {
    return rows_.size() * sizeof(StateRow) + terminalIndex_.size() * sizeof(uint16_t) +
           actionSlots_.size() * sizeof(Slot) + terminalSets_.size() * sizeof(uint64_t) +
           gotoRows_.size() * sizeof(GotoRow) + gotoSlots_.size() * sizeof(Slot);
}

} // namespace quorvale::php::syntax

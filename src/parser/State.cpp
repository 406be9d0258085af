/*
 * Builds a parser state's action and goto lookups from flat key, value, key, value lists. Each
 * list is sorted and checked once, then kept either as a dense row of 16-bit cells indexed by key
 * or, when that does not fit, as sorted pairs for binary search.
 */
#include "parser/State.h"

#include "text/Exceptions.h"

#include <algorithm>
#include <limits>

namespace quorvale::php::syntax {

namespace {

/// Keys a dense row may span; wider key sets keep the sorted search.
constexpr int64_t MaxRowLength = 4096;

} // namespace

State::State(int32_t number, std::span<const int32_t> actionPairs, std::span<const int32_t> gotoPairs)
    : number_(number), actions_(actionPairs, "actionPairs"), gotos_(gotoPairs, "gotoPairs") {
    // The tokens keep the caller's order, which is the order a syntax error lists them in. Odd
    // lengths and duplicate keys have already thrown in the table's constructor.
    auto tokens = std::make_unique<std::vector<int32_t>>();
    tokens->reserve(actionPairs.size() / 2);
    for (std::size_t i = 0; i < actionPairs.size(); i += 2)
        tokens->push_back(actionPairs[i]);
    actionTokens_ = std::move(tokens);
}

const std::vector<int32_t>& State::NoTokens() noexcept {
    static const std::vector<int32_t> none;
    return none;
}

State::State(int32_t number, std::span<const int32_t> actionPairs) : State(number, actionPairs, {}) {}

State::State(int32_t number, int32_t defaultAction) : number_(number), defaultAction_(defaultAction) {}

State::State(int32_t number, int32_t defaultAction, std::span<const int32_t> gotoPairs)
    : number_(number), defaultAction_(defaultAction), gotos_(gotoPairs, "gotoPairs") {}

State::Table::Table(std::span<const int32_t> pairs, const char* paramName) {
    if (pairs.size() % 2 != 0)
        throw ArgumentException(paramName, "The pairs must have an even length.");
    Pairs sorted;
    sorted.reserve(pairs.size() / 2);
    for (std::size_t i = 0; i < pairs.size(); i += 2)
        sorted.emplace_back(pairs[i], pairs[i + 1]);
    // Sorting puts equal keys side by side for the duplicate check and the smallest and largest at
    // the ends for the span.
    std::sort(sorted.begin(), sorted.end());
    auto duplicate = std::adjacent_find(sorted.begin(), sorted.end(),
                                        [](const auto& a, const auto& b) { return a.first == b.first; });
    if (duplicate != sorted.end())
        throw ArgumentException(paramName, "An item with the same key has already been added.");
    if (sorted.empty())
        return;
    // Widened to 64 bits because the distance between two 32-bit keys can overflow. Keys 40, 42
    // and 45 give 6 cells, of which 41, 43 and 44 stay absent.
    const int64_t length = static_cast<int64_t>(sorted.back().first) - sorted.front().first + 1;
    // The lowest 16-bit value is refused as well, so no stored value in a row can equal it.
    const bool fits = std::all_of(sorted.begin(), sorted.end(), [](const auto& p) {
        return p.second > std::numeric_limits<int16_t>::min() && p.second <= std::numeric_limits<int16_t>::max();
    });
    if (length > MaxRowLength || !fits) {
        sorted_ = std::make_unique<Pairs>(std::move(sorted));
        return;
    }
    base_ = sorted.front().first;
    length_ = static_cast<uint32_t>(length);
    row_ = std::make_unique<int16_t[]>(length_);
    std::fill_n(row_.get(), length_, AbsentCell);
    for (const auto& [key, value] : sorted)
        row_[static_cast<std::size_t>(static_cast<int64_t>(key) - base_)] = static_cast<int16_t>(value);
}

// Needs the sorted form to exist. The search stops at the first key not below the wanted one, so a
// gap or the end yields `absent`.
int32_t State::Table::FindSorted(int32_t key, int32_t absent) const noexcept {
    auto it =
        std::lower_bound(sorted_->begin(), sorted_->end(), key, [](const auto& p, int32_t k) { return p.first < k; });
    return it != sorted_->end() && it->first == key ? it->second : absent;
}

} // namespace quorvale::php::syntax

#include "parser/State.h"

#include "text/Exceptions.h"

#include <algorithm>

namespace quorvale::php::syntax {

State::State(int32_t number, std::span<const int32_t> actionPairs, std::span<const int32_t> gotoPairs)
    : number_(number), hasActions_(true), actions_(ToSortedPairs(actionPairs, "actionPairs")),
      gotos_(ToSortedPairs(gotoPairs, "gotoPairs")) {
    actionTokens_.reserve(actionPairs.size() / 2);
    for (std::size_t i = 0; i < actionPairs.size(); i += 2)
        actionTokens_.push_back(actionPairs[i]);
}

State::State(int32_t number, std::span<const int32_t> actionPairs) : State(number, actionPairs, {}) {}

State::State(int32_t number, int32_t defaultAction) : number_(number), defaultAction_(defaultAction) {}

State::State(int32_t number, int32_t defaultAction, std::span<const int32_t> gotoPairs)
    : number_(number), defaultAction_(defaultAction), gotos_(ToSortedPairs(gotoPairs, "gotoPairs")) {}

State::Pairs State::ToSortedPairs(std::span<const int32_t> pairs, const char* paramName) {
    if (pairs.size() % 2 != 0)
        throw ArgumentException(paramName, "The pairs must have an even length.");
    Pairs result;
    result.reserve(pairs.size() / 2);
    for (std::size_t i = 0; i < pairs.size(); i += 2)
        result.emplace_back(pairs[i], pairs[i + 1]);
    std::sort(result.begin(), result.end());
    auto duplicate = std::adjacent_find(result.begin(), result.end(),
                                        [](const auto& a, const auto& b) { return a.first == b.first; });
    if (duplicate != result.end())
        throw ArgumentException(paramName, "An item with the same key has already been added.");
    return result;
}

int32_t State::Find(const Pairs& pairs, int32_t key, int32_t absent) noexcept {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const auto& p, int32_t k) { return p.first < k; });
    return it != pairs.end() && it->first == key ? it->second : absent;
}

int32_t State::Action(int32_t token) const noexcept {
    return Find(actions_, token, 0);
}

int32_t State::Goto(int32_t nonterminal) const noexcept {
    return Find(gotos_, nonterminal, -1);
}

} // namespace quorvale::php::syntax

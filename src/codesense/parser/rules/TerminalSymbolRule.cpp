/*
 * Compares the kind of the token at the position with one kind or a set of them, and on a match
 * gives the token's text and steps one to the left.
 */
#include "codesense/parser/rules/TerminalSymbolRule.h"

#include "codesense/parser/Parser.h"

#include <algorithm>

namespace quorvale::php::codesense::parser::rules {

TerminalSymbolRule::TerminalSymbolRule(std::initializer_list<syntax::Tokens> tokens) {
    for (syntax::Tokens token : tokens)
        tokenSet_.push_back(static_cast<int32_t>(token));
}

bool TerminalSymbolRule::TryParse(Parser& parser, int32_t& index, RuleValue& value) const {
    const TokenInfo token = parser.Token(index);
    const auto kind = static_cast<int32_t>(token.Token);
    // Both forms share this test: a rule with a single kind has an empty set, and a rule with a
    // set keeps token_ at -1.
    if (kind != token_ && std::find(tokenSet_.begin(), tokenSet_.end(), kind) == tokenSet_.end())
        return false;
    value = parser.Text(token.Span);
    --index;
    return true;
}

} // namespace quorvale::php::codesense::parser::rules

// One token of a given kind, or of a set of kinds; it does not skip blanks.
#pragma once

#include "codesense/parser/rules/BaseRule.h"
#include "syntax/Tokens.h"

#include <initializer_list>
#include <vector>

namespace quorvale::php::codesense::parser::rules {

class TerminalSymbolRule final : public BaseRule {
public:
    explicit TerminalSymbolRule(syntax::Tokens token) : token_(static_cast<int32_t>(token)) {}
    explicit TerminalSymbolRule(int32_t token) : token_(token) {}
    TerminalSymbolRule(std::initializer_list<syntax::Tokens> tokens);

    bool TryParse(Parser& parser, int32_t& index, RuleValue& value) const override;

    /// -1 when a set is used.
    int32_t Token() const noexcept { return token_; }
    const std::vector<int32_t>& TokenSet() const noexcept { return tokenSet_; }

private:
    int32_t token_ = -1;
    std::vector<int32_t> tokenSet_;
};

} // namespace quorvale::php::codesense::parser::rules

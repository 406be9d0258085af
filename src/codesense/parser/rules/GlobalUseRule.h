// The variables already listed in a `global` statement left of the position.
#pragma once

#include "codesense/parser/rules/BaseRule.h"

namespace quorvale::php::codesense::parser::rules {

class GlobalUseRule final : public BaseRule {
public:
    bool TryParse(Parser& parser, int32_t& index, RuleValue& value) const override;
};

} // namespace quorvale::php::codesense::parser::rules

// A parameter variable (or a lone "$") in the header of a function, method or
// arrow function.
#pragma once

#include "codesense/parser/rules/BaseRule.h"

namespace quorvale::php::codesense::parser::rules {

class FnParamRule final : public BaseRule {
public:
    bool TryParse(Parser& parser, int32_t& index, RuleValue& value) const override;

    /// Walks left over one earlier parameter; true when it ends at "(" or ","
    /// with the index just right of it.
    static bool ConsumeParameter(Parser& parser, int32_t& index);
};

} // namespace quorvale::php::codesense::parser::rules

// Looks at the next non-blank token right of the position without consuming
// anything, so a rule can depend on what follows the caret.
#pragma once

#include "codesense/parser/rules/BaseRule.h"

namespace quorvale::php::codesense::parser::rules {

class LookupTokenRule final : public BaseRule {
public:
    /// The value is that token's text, empty beyond the buffer.
    bool TryParse(Parser& parser, int32_t& index, RuleValue& value) const override;
};

} // namespace quorvale::php::codesense::parser::rules

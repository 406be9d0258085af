// One rule of the caret grammar.
#pragma once

#include "codesense/parser/RuleValue.h"

#include <cstdint>

namespace quorvale::php::codesense::parser {
class Parser;
}

namespace quorvale::php::codesense::parser::rules {

class BaseRule {
public:
    virtual ~BaseRule() = default;
    /// Matches backwards at `index`; on success the index is the token just
    /// left of what the rule consumed. True with a null value counts as no
    /// match.
    virtual bool TryParse(Parser& parser, int32_t& index, RuleValue& value) const = 0;
};

} // namespace quorvale::php::codesense::parser::rules

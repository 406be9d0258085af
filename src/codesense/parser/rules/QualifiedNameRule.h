// A name with namespace separators ending at the position, also one still
// being typed ("A\" with an empty base name).
#pragma once

#include "codesense/parser/rules/BaseRule.h"
#include "syntax/Tokens.h"

namespace quorvale::php::codesense::parser::rules {

class QualifiedNameRule final : public BaseRule {
public:
    bool TryParse(Parser& parser, int32_t& index, RuleValue& value) const override;

    /// The reserved words a name accepts as a part that is neither its first
    /// nor its last.
    static bool IsNonStringFQNToken(syntax::Tokens token) noexcept;
};

} // namespace quorvale::php::codesense::parser::rules

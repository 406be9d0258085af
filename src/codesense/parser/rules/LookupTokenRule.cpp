/*
 * Passes over whitespace but not comments, and returns true in every case, so the symbol to its
 * left is matched from the same position.
 */
#include "codesense/parser/rules/LookupTokenRule.h"

#include "codesense/parser/Parser.h"

namespace quorvale::php::codesense::parser::rules {

bool LookupTokenRule::TryParse(Parser& parser, int32_t& index, RuleValue& value) const {
    int32_t next = index + 1;
    while (parser.Token(next).Category == syntax::TokenCategory::WhiteSpace)
        ++next;
    value = parser.TokenText(next);
    return true;
}

} // namespace quorvale::php::codesense::parser::rules

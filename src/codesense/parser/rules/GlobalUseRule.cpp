/*
 * Scans left over variables, commas, blanks and comments for a global keyword, and gives up at the
 * first other token. Once the keyword is found, a second pass runs from it back to the position,
 * so the names are collected in source order.
 */
#include "codesense/parser/rules/GlobalUseRule.h"

#include "codesense/parser/Parser.h"
#include "syntax/ast/NodeArena.h"

#include <algorithm>

namespace quorvale::php::codesense::parser::rules {

using syntax::TokenCategory;
using syntax::Tokens;

bool GlobalUseRule::TryParse(Parser& parser, int32_t& index, RuleValue& value) const {
    for (int32_t i = index; i >= 0; --i) {
        const TokenInfo token = parser.Token(i);
        if (token.Token == Tokens::T_GLOBAL) {
            auto* info = parser.Arena().New<GlobalUseInfo>();
            // For "global $a, $b, $a" the list is $a, $b, with the dollar signs kept. A keyword
            // with no variable after it still matches, with an empty list.
            for (int32_t j = i + 1; j <= index; ++j) {
                const TokenInfo listed = parser.Token(j);
                std::u16string_view name = parser.Text(listed.Span);
                if (listed.Token == Tokens::T_VARIABLE && !info->Contains(name))
                    info->Variables.push_back(name);
            }
            value = static_cast<const GlobalUseInfo*>(info);
            index = i - 1;
            return true;
        }
        const bool passed =
            token.Token == Tokens::T_VARIABLE || token.Token == Tokens::T_COMMA || Parser::IsBlankOrComment(token);
        if (!passed)
            return false;
    }
    return false;
}

} // namespace quorvale::php::codesense::parser::rules

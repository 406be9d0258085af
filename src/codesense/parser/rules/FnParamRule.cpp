/*
 * Decides, reading right to left, whether the variable at the position is being declared as a
 * parameter. TryParse passes the parameter's own type and modifiers, uses ConsumeParameter to walk
 * over each earlier parameter up to the opening parenthesis, and then wants an optional name and a
 * function or fn keyword. The caller's index and value are written only after all of this has
 * matched.
 */
#include "codesense/parser/rules/FnParamRule.h"

#include "codesense/parser/Parser.h"
#include "syntax/ast/NodeArena.h"

namespace quorvale::php::codesense::parser::rules {

using syntax::TokenCategory;
using syntax::Tokens;

namespace {

void SkipBlanks(Parser& parser, int32_t& index) {
    while (index >= 0 && Parser::IsBlankOrComment(parser.Token(index)))
        --index;
}

bool IsTypeToken(Tokens token) noexcept {
    switch (token) {
    case Tokens::T_STRING:
    case Tokens::T_ARRAY:
    case Tokens::T_NAMESPACE:
    case Tokens::T_NS_C:
    case Tokens::T_NS_SEPARATOR:
    case Tokens::T_ELLIPSIS:
    case Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG:
        return true;
    default:
        return false;
    }
}

bool IsModifier(Tokens token) noexcept {
    return token == Tokens::T_PUBLIC || token == Tokens::T_PRIVATE || token == Tokens::T_PROTECTED ||
           token == Tokens::T_READONLY;
}

} // namespace

bool FnParamRule::ConsumeParameter(Parser& parser, int32_t& index) {
    // The loop has no bounds check of its own; it ends at a delimiter or at one of the kinds that
    // return false, END among them.
    for (;;) {
        const Tokens token = parser.Token(index).Token;
        switch (token) {
        case Tokens::END:
        case Tokens::T_RPAREN:
        case Tokens::T_SEMI:
        case Tokens::T_LBRACKET:
        case Tokens::T_LBRACE:
        case Tokens::T_RBRACE:
        case Tokens::T_PLUS_EQUAL:
        case Tokens::T_CASE:
        case Tokens::T_FUNCTION:
        case Tokens::T_THROW:
        case Tokens::T_OBJECT_OPERATOR:
            return false;
        case Tokens::T_LPAREN:
        case Tokens::T_COMMA:
            ++index;
            return true;
        case Tokens::T_RBRACKET: {
            // A default value holding an array: passed over as a whole.
            int32_t depth = 0;
            // Reading [1, [2]] from the right, depth goes 1, 2, 1, 0, so the commas inside do not
            // end the parameter.
            do {
                const Tokens inner = parser.Token(index).Token;
                if (inner == Tokens::END || inner == Tokens::T_SEMI)
                    return false;
                if (inner == Tokens::T_RBRACKET)
                    ++depth;
                else if (inner == Tokens::T_LBRACKET)
                    --depth;
                --index;
            } while (depth > 0);
            break;
        }
        default:
            --index;
            break;
        }
    }
}

bool FnParamRule::TryParse(Parser& parser, int32_t& index, RuleValue& value) const {
    const TokenInfo variable = parser.Token(index);
    if (variable.Token != Tokens::T_DOLLAR && variable.Token != Tokens::T_VARIABLE)
        return false;
    std::u16string_view name = parser.Text(variable.Span);
    // A lone "$" leaves an empty name, which still counts as a match.
    name = name.empty() ? name : name.substr(1);
    int32_t i = index - 1;
    while (i >= 0) {
        const TokenInfo token = parser.Token(i);
        if (!Parser::IsBlankOrComment(token) && !IsTypeToken(token.Token))
            break;
        --i;
    }
    // The "?" of a nullable type stands left of the type and right of the modifiers, so it is
    // tested between the two loops.
    if (parser.Token(i).Token == Tokens::T_QUESTION)
        --i;
    bool promoted = false;
    while (i >= 0) {
        const TokenInfo token = parser.Token(i);
        if (IsModifier(token.Token))
            promoted = true;
        else if (!Parser::IsBlankOrComment(token))
            break;
        --i;
    }
    for (;;) {
        SkipBlanks(parser, i);
        const Tokens token = parser.Token(i).Token;
        if (token == Tokens::T_LPAREN)
            break;
        if (token != Tokens::T_COMMA)
            return false;
        --i;
        // For "(int $a, $b" the walk starts on $a, meets "(" and comes back on int; the step after
        // it lands on "(", which ends the loop.
        if (!ConsumeParameter(parser, i))
            return false;
        // Back onto the "(" or "," that ended the earlier parameter.
        --i;
    }
    --i;
    SkipBlanks(parser, i);
    std::u16string_view function;
    // A closure or arrow function has no name here, so function stays empty and the keyword is
    // looked for directly.
    if (parser.Token(i).Token == Tokens::T_STRING) {
        function = parser.TokenText(i);
        --i;
    }
    // Modifiers are accepted on a parameter only in a constructor, whose name is compared with
    // exact case.
    if (promoted && function != u"__construct")
        return false;
    SkipBlanks(parser, i);
    const Tokens keyword = parser.Token(i).Token;
    if (keyword != Tokens::T_FUNCTION && keyword != Tokens::T_FN)
        return false;
    value = static_cast<const FnParamInfo*>(parser.Arena().New<FnParamInfo>(FnParamInfo{variable.Span.Start(), name}));
    index = i;
    return true;
}

} // namespace quorvale::php::codesense::parser::rules

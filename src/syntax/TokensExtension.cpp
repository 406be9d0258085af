/*
 * Classifies token codes by their value alone, without access to source text. Colouring first
 * reduces the lexer state to an in-string flag and then uses it to settle tokens whose category
 * differs inside an interpolated string. Several checks compare ranges of codes, so they depend on
 * the numeric order of the token enumeration.
 */
#include "syntax/TokensExtension.h"

namespace quorvale::php::syntax {

// ST_LOOKING_FOR_PROPERTY is not listed and gives false here, which is why the lexer overload
// looks at the state below it before calling this.
bool TokensExtension::IsInString(LexicalStates state) noexcept {
    switch (state) {
    case LexicalStates::ST_DOUBLE_QUOTES:
    case LexicalStates::ST_BACKQUOTE:
    case LexicalStates::ST_HEREDOC:
    case LexicalStates::ST_IN_STRING:
    case LexicalStates::ST_IN_SHELL:
    case LexicalStates::ST_IN_HEREDOC:
        return true;
    default:
        return false;
    }
}

// Goes from the specific to the general: single characters by their code, then named tokens one by
// one, then ranges of neighbouring codes, and Unknown for what is left. For "$a->b" in a string,
// the variable and the arrow become StringCode and the name b becomes String; outside a string
// they are Variable, Operator and Identifier.
TokenCategory TokensExtension::GetTokenCategory(Tokens token, bool inString) noexcept {
    auto code = static_cast<int32_t>(token);
    // Both ends are included, so the first and last token of a range belong to it.
    auto between = [code](Tokens first, Tokens last) {
        return code >= static_cast<int32_t>(first) && code <= static_cast<int32_t>(last);
    };
    using C = TokenCategory;
    using T = Tokens;

    switch (code) {
    // Single-character operators.
    case '!':
    case '%':
    case '*':
    case '+':
    case '-':
    case '.':
    case '/':
    case ':':
    case '<':
    case '=':
    case '>':
    case '?':
    case '@':
    case '^':
    case '|':
    case '~':
        return C::Operator;
    case '$':
        return inString ? C::StringCode : C::Operator;
    case '[':
    case ']':
    case '{':
        return inString ? C::String : C::Delimiter;
    // Unlike the opening brace, this one is StringCode inside a string, matching the "{$" and "${"
    // tokens that it closes.
    case '}':
        return inString ? C::StringCode : C::Delimiter;
    case '(':
    case ')':
    case ',':
    case ';':
        return C::Delimiter;
    case '"':
    case '`':
        return C::String;
    default:
        break;
    }

    switch (token) {
    case T::T_DOUBLE_ARROW:
    case T::T_DOUBLE_COLON:
    case T::T_ELLIPSIS:
    case T::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG:
    case T::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG:
        return C::Operator;
    case T::T_OBJECT_OPERATOR:
        return inString ? C::StringCode : C::Operator;
    case T::T_DOLLAR_OPEN_CURLY_BRACES:
    case T::T_CURLY_OPEN:
        return C::StringCode;
    case T::T_NS_SEPARATOR:
    case T::T_ATTRIBUTE:
        return C::Delimiter;
    case T::T_ENCAPSED_AND_WHITESPACE:
    case T::T_CONSTANT_ENCAPSED_STRING:
    case T::T_NUM_STRING:
    case T::T_START_HEREDOC:
    case T::T_END_HEREDOC:
        return C::String;
    // These keywords have codes outside the keyword ranges tested below, so each is named.
    // T_INSTANCEOF, for instance, lies between the two operator ranges.
    case T::T_INSTANCEOF:
    case T::T_IF:
    case T::T_ECHO:
    case T::T_METHOD_C:
    case T::T_ENUM:
    case T::T_NAMESPACE:
    case T::T_READONLY:
        return C::Keyword;
    case T::T_LNUMBER:
    case T::T_DNUMBER:
        return C::Number;
    case T::T_STRING:
        return inString ? C::String : C::Identifier;
    case T::T_STRING_VARNAME:
        return C::Identifier;
    case T::T_VARIABLE:
        return inString ? C::StringCode : C::Variable;
    case T::T_INLINE_HTML:
        return C::Html;
    case T::T_COMMENT:
    case T::T_DOC_COMMENT:
        return C::Comment;
    case T::T_OPEN_TAG:
    case T::T_OPEN_TAG_WITH_ECHO:
    case T::T_CLOSE_TAG:
        return C::ScriptTags;
    case T::T_WHITESPACE:
        return C::WhiteSpace;
    case T::T_VOID_CAST:
        return C::Operator;
    default:
        break;
    }

    // Assignment and comparison operators, then the casts with "--", "++" and "**".
    if (between(T::T_PLUS_EQUAL, T::T_SR) || between(T::T_BOOL_CAST, T::T_POW))
        return C::Operator;
    // The ranges are split where other tokens lie between keywords: T_DNUMBER sits between
    // T_PUBLIC and T_PRIVATE. The words "or", "xor" and "and" fall in the first range and so count
    // as Keyword, not Operator.
    if (between(T::T_REQUIRE_ONCE, T::T_YIELD) || between(T::T_NEW, T::T_PUBLIC) ||
        between(T::T_PRIVATE, T::T_ABSTRACT) || between(T::T_EXIT, T::T_ENDFOREACH) ||
        between(T::T_ENDFOR, T::T_ENDSWITCH) || between(T::T_AS, T::T_TRAIT) || between(T::T_EXTENDS, T::T_ARRAY) ||
        between(T::T_LINE, T::T_FUNC_C))
        return C::Keyword;
    return C::Unknown;
}

// "(unset)" is tested apart from the range because T_DEC and T_INC lie between it and T_INT_CAST.
bool TokensExtension::IsCast(Tokens token) noexcept {
    auto code = static_cast<int32_t>(token);
    return (code >= static_cast<int32_t>(Tokens::T_BOOL_CAST) && code <= static_cast<int32_t>(Tokens::T_INT_CAST)) ||
           token == Tokens::T_UNSET_CAST || token == Tokens::T_VOID_CAST;
}

// Compares the whole value, so mask out a single flag first: private with static is 1 + 8 = 9 and
// gives T_ERROR.
Tokens TokensExtension::AsToken(PhpMemberAttributes attributes) noexcept {
    switch (static_cast<uint16_t>(attributes)) {
    case 0:
        return Tokens::T_PUBLIC;
    case 1:
        return Tokens::T_PRIVATE;
    case 2:
        return Tokens::T_PROTECTED;
    case 4:
        return Tokens::T_READONLY;
    case 8:
        return Tokens::T_STATIC;
    case 0x20:
        return Tokens::T_ABSTRACT;
    case 0x40:
        return Tokens::T_FINAL;
    case 0x80:
        return Tokens::T_INTERFACE;
    case 0x100:
        return Tokens::T_TRAIT;
    case 0x400:
        return Tokens::T_ENUM;
    case 0x1000:
        return Tokens::T_PUBLIC_SET;
    case 0x2000:
        return Tokens::T_PRIVATE_SET;
    case 0x4000:
        return Tokens::T_PROTECTED_SET;
    default:
        return Tokens::T_ERROR;
    }
}

// The mask 0x580 keeps only 0x400, 0x100 and 0x80, so other modifiers do not matter: abstract with
// interface is 0xA0, which leaves 0x80 and gives T_INTERFACE. If two of the three are set, no case
// matches and the result is T_CLASS.
Tokens TokensExtension::AsTypeKeywordToken(PhpMemberAttributes attributes) noexcept {
    switch (static_cast<int32_t>(attributes) & 0x580) {
    case 0x80:
        return Tokens::T_INTERFACE;
    case 0x100:
        return Tokens::T_TRAIT;
    case 0x400:
        return Tokens::T_ENUM;
    default:
        return Tokens::T_CLASS;
    }
}

} // namespace quorvale::php::syntax

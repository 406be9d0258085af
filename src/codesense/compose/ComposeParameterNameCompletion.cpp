/*
 * Suggests a variable name from the type written before it, working on tokens alone so that the
 * declaration may still be incomplete. The walk goes backwards from the variable over a
 * by-reference mark, the type name and a nullable `?`. What stands before them must then be a
 * property modifier or lead back to a function's parameter list. The type name is turned into a
 * variable name last.
 */
#include "codesense/compose/ComposeParameterNameCompletion.h"

#include "codesense/compose/ComposeTokens.h"
#include "text/Unicode.h"
#include "types/PHPDoc.h"

namespace quorvale::php::codesense::compose {

using syntax::Tokens;

namespace {

// Bounds the backward search, so a caret far from any parameter list costs a limited number of
// steps.
constexpr int32_t MaxFunctionDeclTokens = 256;

// The PHP lexer gives `&` a different token depending on whether a variable follows; the bare
// character is accepted as well.
bool IsAmpersand(Tokens token) noexcept {
    return token == static_cast<Tokens>(u'&') || token == Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG ||
           token == Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG;
}

} // namespace

std::optional<std::u16string> ComposeParameterNameCompletion::GuessVariableName(std::u16string_view typeName) {
    if (typeName.empty() || controlflow::PHPDoc::IsKnownType(typeName))
        return std::nullopt;
    // One character outside capitals, digits and `_` clears the flag: `UserRepo` becomes
    // `$userRepo`, while `PDO` stays `$PDO`.
    bool capitals = true;
    for (char16_t c : typeName)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'))
            capitals = false;
    std::u16string name = u"$";
    name += typeName;
    if (!capitals)
        name[1] = text::ToLowerSimple(name[1]);
    return name;
}

// The nearest token that is not blank decides alone. A promoted constructor parameter such as
// `private Foo $` is therefore accepted here, without the search for a parameter list.
bool ComposeParameterNameCompletion::IsAfterVarDecl(parser::TokensBuffer& tokens, int32_t index) {
    int32_t i = index;
    while (ComposeTokens::IsBlank(tokens[i]))
        --i;
    switch (tokens[i].Token) {
    case Tokens::T_PUBLIC:
    case Tokens::T_PROTECTED:
    case Tokens::T_PRIVATE:
    case Tokens::T_VAR:
    case Tokens::T_READONLY:
        return true;
    default:
        return false;
    }
}

bool ComposeParameterNameCompletion::IsAfterFunctionDecl(parser::TokensBuffer& tokens, int32_t index) {
    int32_t depth = 0;
    // Walking backwards, a closing bracket opens a level and an opening one ends it. In `function
    // f($a = [g(2)], Foo $x` the depth goes to 1 at `]`, 2 at `)`, 1 at the inner `(` and 0 at
    // `[`, so the next `(` is the parameter list's.
    for (int32_t i = index; i > index - MaxFunctionDeclTokens; --i) {
        const parser::TokenInfo token = tokens[i];
        if (ComposeTokens::IsBlank(token))
            continue;
        switch (token.Token) {
        case Tokens::END:
        case Tokens::T_CONST:
        case Tokens::T_USE:
        case Tokens::T_NAMESPACE:
            return false;
        case Tokens::T_RPAREN:
        case Tokens::T_RBRACKET:
        case Tokens::T_RBRACE:
            ++depth;
            break;
        case Tokens::T_LPAREN:
            if (depth == 0) {
                // The parameter list: a name and a by-reference "&" may stand before it.
                int32_t j = i - 1;
                while (tokens[j].Token == Tokens::T_STRING || IsAmpersand(tokens[j].Token) ||
                       ComposeTokens::IsBlank(tokens[j]))
                    --j;
                return tokens[j].Token == Tokens::T_FUNCTION || tokens[j].Token == Tokens::T_FN;
            }
            --depth;
            break;
        case Tokens::T_LBRACKET:
        case Tokens::T_LBRACE:
            --depth;
            break;
        case Tokens::T_SEMI:
        case Tokens::T_OBJECT_OPERATOR:
            // At depth 0 either token ends the search; within brackets it belongs to a nested
            // expression and is passed over.
            if (depth == 0)
                return false;
            break;
        default:
            break;
        }
    }
    return false;
}

bool ComposeParameterNameCompletion::TryCompose(parser::TokensBuffer& tokens, int32_t index, std::u16string& text) {
    text.clear();
    const Tokens variable = tokens[index].Token;
    if (variable != Tokens::T_DOLLAR && variable != Tokens::T_VARIABLE)
        return false;
    int32_t i = index - 1;
    if (IsAmpersand(tokens[i].Token))
        --i;
    while (tokens[i].Token == Tokens::T_WHITESPACE)
        --i;
    std::u16string typeName;
    bool named = false;
    // The first name met is the last part of a qualified one, and later parts are passed without
    // being kept: `\App\User $` gives `User`. In `function f(Foo|Bar $` the loop stops at `|` with
    // `Bar`, and the result is `$bar`.
    for (;; --i) {
        const parser::TokenInfo token = tokens[i];
        if (token.Token == Tokens::T_STRING) {
            if (!named)
                typeName = ComposeTokens::Text(tokens, token);
            named = true;
        } else if (token.Token != Tokens::T_WHITESPACE && token.Token != Tokens::T_NAMESPACE &&
                   token.Token != Tokens::T_NS_C && token.Token != Tokens::T_NS_SEPARATOR &&
                   token.Token != Tokens::T_ELLIPSIS) {
            break;
        }
    }
    if (tokens[i].Token == Tokens::T_QUESTION)
        --i;
    if (!IsAfterVarDecl(tokens, i) && !IsAfterFunctionDecl(tokens, i))
        return false;
    // An untyped parameter arrives here with an empty type name and is refused, although its
    // position is right.
    std::optional<std::u16string> name = GuessVariableName(typeName);
    if (!name)
        return false;
    text = std::move(*name);
    return true;
}

} // namespace quorvale::php::codesense::compose

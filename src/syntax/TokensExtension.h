// Small queries over token codes: categories for colouring, casts, modifier keywords.
#pragma once

#include "syntax/LexicalStates.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/TokenCategory.h"
#include "syntax/Tokens.h"

#include <cstdint>

namespace quorvale::php::syntax {

class TokensExtension {
public:
    TokensExtension() = delete;

    /// True for the body and interpolation states of double-quoted, backquoted
    /// and heredoc strings.
    static bool IsInString(LexicalStates state) noexcept;

    /// Whether a lexer is inside a string. After "->" the lexer sits in
    /// `ST_LOOKING_FOR_PROPERTY` on top of the string state, so the state below
    /// it decides. `TLexer` offers `CurrentLexicalState()` and
    /// `PreviousLexicalState()` (the state below the top of its stack, -1 when
    /// the stack is empty).
    template <class TLexer>
    static bool IsInString(const TLexer& lexer) {
        auto current = static_cast<LexicalStates>(lexer.CurrentLexicalState());
        if (current == LexicalStates::ST_LOOKING_FOR_PROPERTY)
            return IsInString(static_cast<LexicalStates>(static_cast<int32_t>(lexer.PreviousLexicalState())));
        return IsInString(current);
    }

    /// The category of a token produced inside (`inString`) or outside an
    /// interpolated string.
    static TokenCategory GetTokenCategory(Tokens token, bool inString) noexcept;

    /// The category of a token just returned by `lexer`.
    template <class TLexer>
    static TokenCategory GetTokenCategory(Tokens token, const TLexer& lexer) {
        return GetTokenCategory(token, IsInString(lexer));
    }

    /// True for the cast tokens "(bool)" .. "(int)", "(unset)" and "(void)".
    static bool IsCast(Tokens token) noexcept;

    /// The keyword of exactly one member-attribute flag (public is the value 0);
    /// `T_ERROR` for any other value, combinations included.
    static Tokens AsToken(PhpMemberAttributes attributes) noexcept;

    /// The keyword that opens a type declaration with these member attributes:
    /// interface, trait, enum, or class.
    static Tokens AsTypeKeywordToken(PhpMemberAttributes attributes) noexcept;
};

} // namespace quorvale::php::syntax

// Stateless facts about tokens, modifiers and operators.
#pragma once

#include "syntax/AliasKind.h"
#include "syntax/ModifierKind.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/Tokens.h"
#include "syntax/ast/Operations.h"
#include "syntax/ast/PseudoConstUseTypes.h"

#include <cstdint>
#include <string_view>

namespace quorvale::php::syntax {

class SyntaxFacts {
public:
    SyntaxFacts() = delete;

    /// The fixed spelling of a token ("yield from", "&" for both ampersand
    /// tokens). A token without one (a literal, a name, white space, "--")
    /// fails with an argument error "GetTokenText(<token name>)".
    static std::u16string_view GetTokenText(Tokens token);

    /// "private", "protected" or "public" by the two low visibility bits.
    static std::u16string_view VisibilityString(PhpMemberAttributes attributes) noexcept;

    static ModifierKind GetModifierKind(Tokens token) noexcept;

    /// Recognises a whole modifier word, ignoring letter case; the "(set)"
    /// forms must be written without blanks. Both outputs are 0 when the text
    /// is no modifier.
    static bool TryGetModifierKind(std::u16string_view text, Tokens& token, ModifierKind& kind) noexcept;

    /// The magic-constant keyword of a kind; token 0 and false for an unknown kind.
    static bool TryGetPseudoConstUseToken(ast::PseudoConstUseTypes type, Tokens& token) noexcept;
    /// As above; an unknown kind fails with an argument error.
    static Tokens GetPseudoConstUseToken(ast::PseudoConstUseTypes type);

    /// The token that writes an operation; an operation without one fails
    /// with an argument error.
    static Tokens GetOperationToken(ast::Operations operation);

    /// The word after "use" in a use declaration: "function", "const", or
    /// empty for types.
    static std::u16string_view GetAliasKindText(AliasKind kind) noexcept;
};

} // namespace quorvale::php::syntax

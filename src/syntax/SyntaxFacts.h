// Stateless facts about tokens, modifiers and operators.
#pragma once

#include "syntax/AliasKind.h"
#include "syntax/ModifierKind.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/QualifiedName.h"
#include "syntax/Tokens.h"
#include "syntax/VariableNameRef.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/Operations.h"
#include "syntax/ast/PseudoConstUseTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class ConditionalStmt;
class Expression;
class IfStmt;
class LambdaFunctionExpr;
class TypeRef;
} // namespace quorvale::php::syntax::ast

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

    // Names.

    /// Segments of "_", letters (ASCII or Unicode letter categories) and, after
    /// the first character, digits; with `allowBackslash` every backslash
    /// starts a new segment, otherwise it is invalid. False for the empty text.
    static bool IsValidIdentifier(std::u16string_view text, bool allowBackslash) noexcept;
    /// A valid base name, a present parts array and valid parts.
    static bool IsValid(const QualifiedName& name) noexcept;
    /// No parts and an absent or empty base name.
    static bool IsEmpty(const QualifiedName& name) noexcept;

    // Statements and branches.

    /// Whether some statement between the element and the nearest enclosing
    /// function is the body of an if, elseif or else branch; `condition` is
    /// that branch's condition (null for else).
    static bool IsConditional(const ast::LangElement* element, ast::Expression*& condition);
    /// The branches in order, "else if" read like "elseif". Null is an
    /// argument-null error naming "stmt".
    static std::vector<ast::ConditionalStmt*> FlatternConditions(const ast::IfStmt* stmt);
    /// From the branch start to the start of its statement; empty without a statement.
    static Span HeaderSpan(const ast::ConditionalStmt* stmt);

    // Class-name constants.

    /// `X::class` (the pseudo constant, or a direct constant named exactly "class").
    static bool IsClassConstUse(const ast::Expression* expression, ast::TypeRef*& type);

    // Spans used by editor features.

    static Span SpanWithAttributesAndDocBlock(const ast::LangElement* element);
    static Span EntireSpan(const ast::LangElement* element);
    /// Invalid for a missing or empty name; else the name's length without "$".
    static Span PropertyNameSpan(const VariableNameRef* name);
    /// The property of a hook, or a parameter (its type only for the extended class).
    static bool TryGetPropertyDesc(const ast::LangElement* element, std::optional<VariableNameRef>& name,
                                   ast::TypeRef*& type);

    // Arguments.

    static int32_t FindArgument(std::span<const ast::ActualParam> arguments, std::u16string_view name,
                                int32_t position) noexcept;
    static ast::Expression* GetParamExpr(std::span<const ast::ActualParam> arguments, int32_t position,
                                         std::u16string_view name) noexcept;

    // Constant expressions.

    /// A static closure without use variables that is not an arrow function.
    /// Null is an argument-null error naming "lambda".
    static bool IsConstantExpression(const ast::LambdaFunctionExpr* lambda);
    /// Whether the expression may stand where PHP requires a constant
    /// expression; `offending` lists the parts that may not.
    static bool IsConstantExpression(ast::LangElement* element, std::vector<ast::LangElement*>& offending);
};

} // namespace quorvale::php::syntax

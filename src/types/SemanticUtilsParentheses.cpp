// Reserved types, the PHP version test and unnecessary parentheses.
#include "types/SemanticUtils.h"

#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Unicode.h"
#include "types/nodes/PhpEnvironmentId.h"

namespace quorvale::php::controlflow::analysis::helpers {

using namespace syntax::ast;
using syntax::Tokens;

bool SemanticUtils::IsReservedType(const TypeRef* typeHint, int32_t kind, bool followTranslated,
                                   bool& nullable) noexcept {
    nullable = false;
    while (typeHint && !NodeCast<ReservedTypeRef>(typeHint)) {
        if (const auto* wrapped = NodeCast<NullableTypeRef>(typeHint)) {
            nullable = true;
            typeHint = wrapped->TargetType();
        } else if (const auto* translated = followTranslated ? NodeCast<TranslatedTypeRef>(typeHint) : nullptr) {
            typeHint = translated->AsWritten();
        } else {
            return false;
        }
    }
    const auto* reserved = NodeCast<ReservedTypeRef>(typeHint);
    return reserved && static_cast<int32_t>(reserved->Type()) == kind;
}

std::optional<bool> SemanticUtils::IsPhpVersionOrHigher(const nodes::environments::PhpEnvironmentId& environment,
                                                        int32_t major, int32_t minor) noexcept {
    if (!environment.PhpVersion || environment.PhpVersion->Major == 0)
        return std::nullopt;
    // The language decides, not the environment's own name: the server's is
    // "Built-in", and its version must still count.
    if (!environment.IsPhp())
        return std::nullopt;
    const text::Version& version = *environment.PhpVersion;
    return version.Major > major || (version.Major == major && version.Minor >= minor);
}

namespace {

/// The binding strength of an operation for the parentheses test: 0 for the
/// operations the test leaves alone, and whether operands of one strength
/// may be regrouped freely.
struct Precedence {
    int32_t Value = 0;
    bool Groups = false;
};

/// `&` 3, `^` 2, `|` 1 (tighter binds higher); 0 for any other token.
int32_t BitwiseRank(Tokens token) noexcept {
    switch (token) {
    case Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG:
    case Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG:
        return 3;
    case Tokens::T_CARET:
        return 2;
    case Tokens::T_PIPE:
        return 1;
    default:
        return 0;
    }
}

Precedence OperationPrecedence(const LangElement* element, const nodes::environments::PhpEnvironmentId& environment) {
    if (NodeCast<BinaryEx::ConcatBinaryEx>(element))
        return {SemanticUtils::IsPhpVersionOrHigher(environment, 8, 0).value_or(false) ? 85 : 90, false};
    if (NodeCast<BinaryEx::IsEqualBinaryEx>(element))
        return {70, false};
    if (NodeCast<ValueAssignEx>(element) || NodeCast<RefAssignEx>(element))
        return {40, false};
    const auto* binary = NodeCast<BinaryEx::CommonBinaryEx>(element);
    if (!binary)
        return {};
    switch (binary->Token()) {
    case Tokens::T_PERCENT:
    case Tokens::T_MUL:
    case Tokens::T_SLASH:
        return {100, false};
    case Tokens::T_PLUS:
    case Tokens::T_MINUS:
        return {90, true};
    case Tokens::T_DOT:
        return {SemanticUtils::IsPhpVersionOrHigher(environment, 8, 0).value_or(false) ? 85 : 90, false};
    case Tokens::T_LT:
    case Tokens::T_GT:
    case Tokens::T_IS_SMALLER_OR_EQUAL:
    case Tokens::T_IS_GREATER_OR_EQUAL:
        return {80, false};
    case Tokens::T_IS_EQUAL:
    case Tokens::T_IS_NOT_EQUAL:
        return {70, false};
    case Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG:
    case Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG:
    case Tokens::T_CARET:
    case Tokens::T_PIPE:
        return {65, true};
    case Tokens::T_BOOLEAN_AND:
        return {60, true};
    case Tokens::T_BOOLEAN_OR:
        return {50, true};
    case Tokens::T_LOGICAL_AND:
    case Tokens::T_LOGICAL_OR:
    case Tokens::T_LOGICAL_XOR:
        return {30, false};
    default:
        return {};
    }
}

Tokens TokenOf(const LangElement* element) noexcept {
    const auto* binary = NodeCast<BinaryEx::CommonBinaryEx>(element);
    return binary ? binary->Token() : Tokens::T_ERROR;
}

/// A property read: a variable use with an object part (`$a->b`, `$a?->b`).
bool IsPropertyFetch(const Expression* inner) {
    const auto* variable = NodeCast<DirectVarUse>(inner);
    return variable && variable->IsMemberOf();
}

/// Whether the right spine of a binary expression ends in an assignment
/// (`$a && $b = f()`): an assignment takes everything to its right, so
/// without the parentheses it would swallow what follows them.
bool EndsInAssignment(const Expression* inner) {
    while (const auto* binary = NodeCast<BinaryEx>(inner))
        inner = binary->Right();
    return NodeCast<AssignEx>(inner) != nullptr;
}

bool IsArgumentOf(const FunctionCall& call, const Expression* expression) {
    for (const ActualParam& argument : call.CallSignature().Parameters())
        if (argument.Expression() == expression)
            return true;
    return false;
}

} // namespace

bool SemanticUtils::IsUnnecessary(const EncapsedExpression& expression,
                                  const nodes::environments::PhpEnvironmentId& environment) {
    const Expression* inner = expression.Expression();
    const LangElement* parent = expression.ContainingElement();
    if (!inner || !parent)
        return false;

    // 1. The object of a member access: only `new` with its argument list may
    //    lose them, and only where the language reads `new A()->m()`.
    if (const auto* use = NodeCast<VarLikeConstructUse>(parent); use && use->IsMemberOf() == &expression) {
        const auto* created = NodeCast<NewEx>(inner);
        return created && !created->CallSignature().IsCallableConvert() && created->CallSignature().Span().IsValid() &&
               IsPhpVersionOrHigher(environment, 8, 4).value_or(false);
    }
    // 2. A called expression: `($a->b)()` calls the closure the property
    //    holds and `(A::$b)()` the one the static property holds, whereas
    //    `$a->b()` and `A::$b()` call methods; closures need them to be called.
    const auto* indirect = NodeCast<IndirectFcnCall>(parent);
    if (indirect && indirect->NameExpr() == &expression) {
        if (IsPropertyFetch(inner) || NodeCast<StaticFieldUse>(inner) || NodeCast<LambdaFunctionExpr>(inner))
            return false;
    }
    // 3. `exit (...)` and `die (...)` read the operand as their own list.
    if (NodeCast<ExitEx>(parent))
        return false;
    // 4. Operands that bind tighter than anything, and places that take a
    //    whole expression.
    if (NodeCast<DirectVarUse>(inner) || NodeCast<DirectStFldUse>(inner) || NodeCast<Literal>(inner) ||
        NodeCast<IssetEx>(inner) || NodeCast<StringEncapsedExpression>(inner))
        return true;
    if (NodeCast<EncapsedExpression>(parent) || NodeCast<IncludingEx>(parent) || NodeCast<EchoStmt>(parent) ||
        NodeCast<JumpStmt>(parent) || NodeCast<IfStmt>(parent))
        return true;
    // A called expression other than those above keeps its parentheses:
    // `($f = g())()` calls what the assignment gives, `$f = g()()` assigns
    // what the call of the call gives.
    if (const auto* call = NodeCast<FunctionCall>(parent); call && IsArgumentOf(*call, &expression))
        return true;
    // 5. Operator precedence.
    if (const auto* binary = NodeCast<BinaryEx>(parent);
        binary && binary->Left() == &expression && NodeCast<BinaryEx>(inner) && EndsInAssignment(inner))
        return false;
    const Precedence outer = OperationPrecedence(parent, environment);
    const Precedence own = OperationPrecedence(inner, environment);
    if (outer.Value == 0 || own.Value == 0)
        return false;
    if (outer.Groups && own.Groups) {
        if (own.Value < outer.Value)
            return false;
        const auto* binary = NodeCast<BinaryEx>(parent);
        if (TokenOf(parent) == Tokens::T_MINUS && binary && binary->Right() == &expression)
            return false;
        int32_t outerRank = BitwiseRank(TokenOf(parent));
        int32_t ownRank = BitwiseRank(TokenOf(inner));
        if (outerRank != 0 && ownRank != 0)
            return ownRank >= outerRank;
        return true;
    }
    return own.Value > outer.Value;
}

} // namespace quorvale::php::controlflow::analysis::helpers

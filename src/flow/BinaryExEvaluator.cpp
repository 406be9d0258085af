/*
 * Folds binary operators over operands whose values or types are already known, and narrows locals
 * on the two outcomes of a comparison. The expression form of `Evaluate` reads the values stored
 * on the operands, passes them to the value form, and stores the answer on the expression, where
 * an enclosing operator can pick it up. `UpdateState` reads the same stored values, along with the
 * operands' type masks, and writes what the outcome proves into the given `LocalsState`. Both
 * therefore need the operands visited first. An undecided fold is an empty optional, which is
 * distinct from a known PHP null.
 */
#include "flow/BinaryExEvaluator.h"

#include "flow/LocalsState.h"
#include "flow/LocalsTable.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "types/ITypeRef.h"
#include "types/StringTypeRef.h"
#include "types/TypeRefContextExtensions.h"

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;

namespace {

std::optional<bool> Truth(const BinaryExEvaluator::MaybeValue& value) {
    if (!value)
        return std::nullopt;
    return ExpressionValue::ObjectToBool(*value);
}

bool IdenticalValues(const ExpressionValue::Value& a, const ExpressionValue::Value& b) {
    // Kinds are compared first, so integer 1 and double 1.0 are not identical, as with PHP's
    // `===`. This check also makes each `std::get` below valid for both sides.
    if (a.index() != b.index())
        return false;
    switch (a.index()) {
    case 0:
        // Index 0 is `std::monostate`, the known null, which has no content to compare.
        return true;
    case 1:
        return std::get<int64_t>(a) == std::get<int64_t>(b);
    case 2:
        // IEEE comparison: NaN is not identical to itself, while 0.0 and -0.0 are identical, as in
        // PHP.
        return std::get<double>(a) == std::get<double>(b);
    case 3:
        return std::get<bool>(a) == std::get<bool>(b);
    default:
        return std::get<std::u16string>(a) == std::get<std::u16string>(b);
    }
}

/// The primitive code of a mask of exactly one type, taken from no PHPDoc
/// text; none otherwise.
std::optional<typeref::PhpTypeCode> SingleCode(const typeref::TypeRefContext& context,
                                               nodes::typeref::TypeRefMask mask) {
    if (mask.IsMixed() || mask.IsHint() || !mask.IsSingleType())
        return std::nullopt;
    for (const typeref::ITypeRef& type : context.GetTypes(mask))
        return type.TypeCode();
    return std::nullopt;
}

} // namespace

std::optional<bool> BinaryExEvaluator::EvaluateAnd(const MaybeValue& left, const MaybeValue& right) {
    const auto l = Truth(left), r = Truth(right);
    // A true left side hands the decision to the right one, so `true && unknown` stays unknown.
    if (l)
        return !*l ? std::optional<bool>(false) : r;
    // With the left side unknown, a false right side still settles the result: `unknown && false`
    // is false.
    if (r && !*r)
        return false;
    return std::nullopt;
}

std::optional<bool> BinaryExEvaluator::EvaluateOr(const MaybeValue& left, const MaybeValue& right) {
    const auto l = Truth(left), r = Truth(right);
    if (l)
        return *l ? std::optional<bool>(true) : r;
    // The mirror of `EvaluateAnd`: `unknown || true` is true, but `unknown || false` stays
    // unknown.
    if (r && *r)
        return true;
    return std::nullopt;
}

BinaryExEvaluator::MaybeValue BinaryExEvaluator::Evaluate(const typeref::TypeRefContext& context, Operations operation,
                                                          const MaybeValue& left, const MaybeValue& right,
                                                          TypeRefMask leftMask, TypeRefMask rightMask,
                                                          bool leftIsPseudoConstant) {
    // These operators come before the check that both values are known, because one operand, or
    // the type masks alone, can decide them.
    switch (operation) {
    case Operations::Or:
        if (auto truth = EvaluateOr(left, right))
            return Value(*truth);
        return std::nullopt;
    case Operations::And:
        if (auto truth = EvaluateAnd(left, right))
            return Value(*truth);
        return std::nullopt;
    case Operations::Identical:
    case Operations::NotIdentical: {
        const bool identical = operation == Operations::Identical;
        // Comparing with `identical` serves both operators: for 5 and 5, `===` gives `true ==
        // true`, hence true, and `!==` gives `true == false`, hence false.
        if (left && right)
            return Value(IdenticalValues(*left, *right) == identical);
        const auto l = SingleCode(context, leftMask), r = SingleCode(context, rightMask);
        // Only differing codes decide, for example int against string. Equal codes prove nothing,
        // since two ints may still differ.
        if (l && r && *l != *r)
            return Value(!identical);
        return std::nullopt;
    }
    default:
        break;
    }
    if (!left || !right)
        return std::nullopt;
    switch (operation) {
    case Operations::Equal:
        // Distinct instances stay unknown rather than false, since they may still be loosely
        // equal.
        if (ExpressionValue::IsSameInstance(*left, *right))
            return Value(true);
        return std::nullopt;
    case Operations::NotEqual:
        if (ExpressionValue::IsSameInstance(*left, *right))
            return Value(false);
        return std::nullopt;
    case Operations::Concat: {
        const auto* l = std::get_if<std::u16string>(&*left);
        const auto* r = std::get_if<std::u16string>(&*right);
        // Only two strings fold; an integer operand leaves the result unknown. Lengths 20 and 11
        // make 31 and fold, 20 and 12 do not. The exemption looks at the immediate left operand
        // only, so in `__DIR__ . '/a' . '/b'` the outer concatenation is held to the limit again.
        if (!l || !r || (l->size() + r->size() > MaxConcatLength && !leftIsPseudoConstant))
            return std::nullopt;
        return Value(*l + *r);
    }
    default:
        return std::nullopt;
    }
}

BinaryExEvaluator::MaybeValue BinaryExEvaluator::Evaluate(const typeref::TypeRefContext& context, BinaryEx& expression,
                                                          TypeRefMask leftMask, TypeRefMask rightMask) {
    const bool pseudo = expression.Left() && expression.Left()->Operation() == Operations::PseudoConstUse;
    MaybeValue value = Evaluate(context, expression.Operation(), ExpressionValue::GetValue(expression.Left()),
                                ExpressionValue::GetValue(expression.Right()), leftMask, rightMask, pseudo);
    // The walk may visit a block again with a grown state, so a value folded on an earlier visit
    // must not outlive the facts it came from.
    if (value)
        ExpressionValue::SetValue(&expression, *value);
    else
        ExpressionValue::RemoveValue(&expression);
    return value;
}

namespace {

/// The local a side of a comparison names (`$x`, inside any parentheses), else -1.
int32_t LocalIndex(const LocalsState& state, Expression* side) {
    while (auto* parenthesis = NodeCast<ParenthesisExpression>(side))
        side = parenthesis->Expression();
    const auto* variable = NodeCast<DirectVarUse>(side);
    if (!variable || variable->IsMemberOf())
        return -1;
    return state.Common().IndexOf(variable->Variable().View());
}

/// The class-string of `X` for a constant side `X::class` naming a class.
std::optional<BinaryExEvaluator::TypeRefMask> ClassStringOf(typeref::TypeRefContext& context, const Expression* side,
                                                            const nodes::typeref::ITypeContext* typeContext) {
    const auto* pseudo = NodeCast<PseudoClassConstUse>(side);
    if (!pseudo || !pseudo->TargetType())
        return std::nullopt;
    const TypeRef* target = pseudo->TargetType();
    // For other kinds of target the answer is none, and `UpdateState` keeps the constant side's
    // own mask. A class that gives no usable mask yields mixed instead, which does replace it.
    if (!NodeCast<TranslatedTypeRef>(target) && !NodeCast<ClassTypeRef>(target) && !NodeCast<ReservedTypeRef>(target))
        return std::nullopt;
    const auto classMask = context.GetTypeMask(target, typeContext, nullptr);
    if (!classMask.HasTypeBits() || classMask.IsMixed())
        return nodes::typeref::TypeRefMask::Mixed();
    return context.GetTypeMask(std::make_shared<typeref::ClassStringTypeRef>(classMask));
}

} // namespace

void BinaryExEvaluator::UpdateState(typeref::TypeRefContext& context, LocalsState& state, BinaryEx& expression,
                                    int32_t branch) {
    const Operations operation = expression.Operation();
    const bool loose = operation == Operations::Equal || operation == Operations::NotEqual;
    const bool strict = operation == Operations::Identical || operation == Operations::NotIdentical;
    if ((!loose && !strict) || branch == 0)
        return;
    // True when the two sides are equal on this branch, whichever operator was written: `$x !== 5`
    // with branch -1 holds, just as `$x === 5` does with branch 1.
    const bool holds = branch > 0 ? operation == Operations::Equal || operation == Operations::Identical
                                  : operation == Operations::NotEqual || operation == Operations::NotIdentical;
    Expression* sides[] = {expression.Left(), expression.Right()};
    const int32_t indexes[] = {LocalIndex(state, sides[0]), LocalIndex(state, sides[1])};
    auto maskOf = [](const Expression* side) { return side ? TypeRefMask(side->TypeRefMask()) : TypeRefMask::Mixed(); };
    // A holding comparison: the variable may have the other side's types.
    if (holds)
        for (int32_t i = 0; i < 2; ++i) {
            // Taken from the mask stored on the other expression, not from the state, so with two
            // locals the first one's update does not feed the second's. An unknown or empty mask
            // would add nothing useful and is skipped.
            const TypeRefMask other = maskOf(sides[1 - i]);
            if (indexes[i] < 0 || other.IsMixed() || !other.HasTypeBits())
                continue;
            // An int local in a holding `$x == 'a'` becomes int or string. Strict comparisons pass
            // here too; against a non-constant side, this merge is all they get.
            const TypeRefMask merged =
                typeref::TypeRefContextExtensions::MergeMixedAware(context, state.GetVarTypeAt(indexes[i]), other);
            // A narrowing, not an assignment: whether the local exists is
            // decided below.
            if (merged.HasTypeBits() && !merged.IsMixed()) {
                state.Common().Table().AddVarType(indexes[i], merged);
                state.SetVarInternal(indexes[i], merged);
                state.SetVarValue(state.Common().Table().VarName(indexes[i]), nullptr);
            }
        }
    // One side a known constant, the other a local.
    const MaybeValue leftValue = ExpressionValue::GetValue(sides[0]);
    const MaybeValue rightValue = ExpressionValue::GetValue(sides[1]);
    // With neither value known there is nothing to narrow by; with both known, no side is left to
    // narrow.
    if (leftValue.has_value() == rightValue.has_value())
        return;
    // For `5 === $x` the left value is known, so the variable is side 1 and the constant side 0.
    const int32_t variableSide = leftValue ? 1 : 0;
    const int32_t index = indexes[variableSide];
    if (index < 0)
        return;
    const Value& constant = leftValue ? *leftValue : *rightValue;
    Expression* constantSide = sides[1 - variableSide];
    // Null reverses which strict outcome proves that the local exists: `$x !== null` being true
    // does, while `$x !== 5` being true does not, since a missing local passes it as well.
    const bool isNull = std::holds_alternative<std::monostate>(constant);
    const TypeRefMask current = state.GetVarTypeAt(index);
    if (strict && holds) {
        // Replaces the merged type from above: int or string narrows to string after a holding `$x
        // === 'a'`.
        TypeRefMask mask = maskOf(constantSide);
        if (const auto classString = ClassStringOf(context, constantSide, state.Common().Table().Routine().get()))
            mask = *classString;
        if (mask.HasTypeBits())
            state.SetVarInternal(index, mask);
        if (branch > 0 || operation == Operations::NotIdentical) {
            FactValue value = constant;
            state.SetVarValue(state.Common().Table().VarName(index), &value);
        }
    } else if (!holds && isNull && !current.IsMixed() && context.IsNull(current)) {
        // Reached for loose and strict operators alike: null or string becomes string where `$x !=
        // null` is true. Failing against another constant removes no type, since `$x !== 5` leaves
        // every other int possible.
        state.SetVarInternal(index, context.WithoutNull(current));
    }
    // Identical to a value other than null, or not identical to null: the
    // local exists here. Elsewhere it may still be missing.
    if (strict && holds != isNull)
        state.SetVarGuarded(index);
}

} // namespace quorvale::php::controlflow::analysis

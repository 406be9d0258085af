#include "flow/BinaryExEvaluator.h"

#include "syntax/ast/Expressions.h"
#include "types/ITypeRef.h"

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;

namespace {

std::optional<bool> Truth(const BinaryExEvaluator::MaybeValue& value) {
    if (!value)
        return std::nullopt;
    return ExpressionValue::ObjectToBool(*value);
}

bool IdenticalValues(const ExpressionValue::Value& a, const ExpressionValue::Value& b) {
    if (a.index() != b.index())
        return false;
    switch (a.index()) {
    case 0:
        return true;
    case 1:
        return std::get<int64_t>(a) == std::get<int64_t>(b);
    case 2:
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
    if (l)
        return !*l ? std::optional<bool>(false) : r;
    if (r && !*r)
        return false;
    return std::nullopt;
}

std::optional<bool> BinaryExEvaluator::EvaluateOr(const MaybeValue& left, const MaybeValue& right) {
    const auto l = Truth(left), r = Truth(right);
    if (l)
        return *l ? std::optional<bool>(true) : r;
    if (r && *r)
        return true;
    return std::nullopt;
}

BinaryExEvaluator::MaybeValue BinaryExEvaluator::Evaluate(const typeref::TypeRefContext& context, Operations operation,
                                                          const MaybeValue& left, const MaybeValue& right,
                                                          TypeRefMask leftMask, TypeRefMask rightMask,
                                                          bool leftIsPseudoConstant) {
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
        if (left && right)
            return Value(IdenticalValues(*left, *right) == identical);
        const auto l = SingleCode(context, leftMask), r = SingleCode(context, rightMask);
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
    if (value)
        ExpressionValue::SetValue(&expression, *value);
    else
        ExpressionValue::RemoveValue(&expression);
    return value;
}

} // namespace quorvale::php::controlflow::analysis

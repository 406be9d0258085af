// Folds binary operators over compile-time values.
#pragma once

#include "syntax/ast/Operations.h"
#include "types/ExpressionValue.h"
#include "types/TypeRefContext.h"

#include <optional>

namespace quorvale::php::syntax::ast {
class BinaryEx;
}

namespace quorvale::php::controlflow::analysis {

class LocalsState;

class BinaryExEvaluator {
public:
    using Value = ExpressionValue::Value;
    /// None is the unknown value.
    using MaybeValue = std::optional<Value>;
    using TypeRefMask = nodes::typeref::TypeRefMask;

    BinaryExEvaluator() = delete;

    /// Concatenations longer than this stay unknown, unless the left operand
    /// is a pseudo-constant (`__DIR__ . '/a/long/path.php'`).
    static constexpr std::size_t MaxConcatLength = 31;

    /// The value of `left <op> right`. `==` and `!=` fold only over shared
    /// instances; `===` and `!==` compare kind and value when both values are
    /// known, else differing single types of masks that no PHPDoc text
    /// widened or narrowed (a documented `string` may still be null).
    static MaybeValue Evaluate(const typeref::TypeRefContext& context, syntax::ast::Operations operation,
                               const MaybeValue& left, const MaybeValue& right, TypeRefMask leftMask,
                               TypeRefMask rightMask, bool leftIsPseudoConstant = false);
    /// Folds the expression over its operands' stored values and the given
    /// masks, and stores the result on it (an unknown result removes it).
    static MaybeValue Evaluate(const typeref::TypeRefContext& context, syntax::ast::BinaryEx& expression,
                               TypeRefMask leftMask, TypeRefMask rightMask);

    /// Narrows the locals a comparison tests, on the outcome `branch` (1 true,
    /// -1 false) of `expression`, whose operands are visited. A holding
    /// `===` gives the variable the other side's type and value. A holding
    /// `==` only adds the other side's type: PHP's loose comparison holds
    /// across types (`[] == null`, `'1e1' == '10'`), so it proves neither a
    /// type nor a value; a failing `== null` still removes null.
    static void UpdateState(typeref::TypeRefContext& context, LocalsState& state, syntax::ast::BinaryEx& expression,
                            int32_t branch);

    /// Three-valued `&&` and `||`: none when the operands do not decide.
    static std::optional<bool> EvaluateAnd(const MaybeValue& left, const MaybeValue& right);
    static std::optional<bool> EvaluateOr(const MaybeValue& left, const MaybeValue& right);
};

} // namespace quorvale::php::controlflow::analysis

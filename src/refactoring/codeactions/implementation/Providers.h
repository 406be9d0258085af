// The code action providers of expressions: short arrays, callable syntax,
// string casts, letter casing, `::class`, compound assignments, null-safe
// and short operators, string interpolation and function-call rewrites.
#pragma once

#include "refactoring/codeactions/CodeActionProvider.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"

namespace quorvale::php::refactoring::codeactions::implementation {

using syntax::ast::ArrayEx;
using syntax::ast::ArrowFunctionExpr;
using syntax::ast::BinaryEx;
using syntax::ast::ConcatEx;
using syntax::ast::ConditionalEx;
using syntax::ast::DirectFcnCall;
using syntax::ast::PseudoClassConstUse;
using syntax::ast::PseudoConstUse;
using syntax::ast::StringLiteral;
using syntax::ast::ValueAssignEx;

#define QV_CODE_ACTION_PROVIDER(Name, Element)                                                                         \
    class Name final : public CodeActionProvider<Element> {                                                            \
    protected:                                                                                                         \
        void ResolveTyped(CodeActionList& result, const nodes::project::IProject* project, Element& element,           \
                          syntax::Span span) const override;                                                           \
    }

QV_CODE_ACTION_PROVIDER(ArrayExCodeAction, ArrayEx);
QV_CODE_ACTION_PROVIDER(ArrowFunctionCodeAction, ArrowFunctionExpr);
QV_CODE_ACTION_PROVIDER(ConcatExCodeAction, ConcatEx);
QV_CODE_ACTION_PROVIDER(PseudoClassConstCodeAction, PseudoClassConstUse);
QV_CODE_ACTION_PROVIDER(PseudoConstUseCodeAction, PseudoConstUse);
QV_CODE_ACTION_PROVIDER(StringLiteralCodeAction, StringLiteral);
QV_CODE_ACTION_PROVIDER(ValueAssignExCodeAction, ValueAssignEx);
QV_CODE_ACTION_PROVIDER(ConditionalExCodeAction, ConditionalEx);
QV_CODE_ACTION_PROVIDER(BinaryExAndCodeAction, BinaryEx);
QV_CODE_ACTION_PROVIDER(BinaryExConcatCodeAction, BinaryEx);
QV_CODE_ACTION_PROVIDER(DirectFcnCallAction, DirectFcnCall);

#undef QV_CODE_ACTION_PROVIDER

/// Whether an expression can be written inside a double-quoted string.
bool IsInterpolableExpr(const syntax::ast::Expression* expression);
/// The interpolated string that a concatenation of interpolable parts reads as.
std::u16string AsStringInterpolation(const BinaryEx& concat, std::u16string_view text);
/// Segments of ASCII identifiers joined by single backslashes, at least two.
bool IsQNF(std::u16string_view value) noexcept;
/// A float as PHP converts it to text (precision 14).
std::u16string PhpFloatToString(double value);

} // namespace quorvale::php::refactoring::codeactions::implementation

// Recognisers of frequent expression shapes.
#pragma once

#include "syntax/Name.h"
#include "syntax/QualifiedName.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Expression.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvale::php::syntax::comparison {

struct SemanticEqualityExtensions {
    /// Same argument count and, position by position, equal expressions and
    /// the same by-reference, unpack and placeholder bits.
    static bool IsSame(const ast::CallSignature* a, const ast::CallSignature* b);

    static bool IsNullConstant(const ast::Expression* e);
    static bool IsTrueConstant(const ast::Expression* e);
    static bool IsFalseConstant(const ast::Expression* e);
    static bool IsBoolLiteral(const ast::Expression* e, bool& value);
    static std::optional<std::u16string> IsStringLiteral(const ast::Expression* e);
    static bool IsInteger(const ast::Expression* e, int64_t& value);
    /// `!x`, `x == false`, `x === false`, `x != true`, `x !== true` (either
    /// side); null otherwise. A null `expr` is an argument-null error.
    static ast::Expression* IsLogicNegation(const ast::Expression* expr);
    /// Looks through any parentheses first.
    static bool IsBinaryEx(const ast::Expression* e, ast::Operations operation, ast::Expression*& left,
                           ast::Expression*& right);
    static bool IsFunctionCall(const ast::Expression* e, const QualifiedName& name,
                               std::span<const ast::ActualParam>& arguments);
    static bool IsInstanceMethodCall(const ast::Expression* e, const Name& name,
                                     std::span<const ast::ActualParam>& arguments, ast::Expression*& instance);
    static bool IsStMtdCall(const ast::Expression* e, const QualifiedName& className, const Name& name,
                            std::span<const ast::ActualParam>& arguments);
    static bool IsNewCall(const ast::Expression* e, const QualifiedName& className,
                          std::span<const ast::ActualParam>& arguments);
};

} // namespace quorvale::php::syntax::comparison

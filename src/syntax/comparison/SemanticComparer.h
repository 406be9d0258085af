// Structural equality of expressions and type references, ignoring spans,
// doc comments and parentheses.
#pragma once

#include "syntax/ast/CallSignature.h"
#include "syntax/ast/LangElement.h"

#include <cstdint>

namespace quorvale::php::syntax::comparison {

/// Stateless: every comparison runs on its own visitor, so one instance serves
/// any number of threads. Equal elements hash equal (also for the shapes that
/// compare by structure without a fixed hash row: conditionals, item uses,
/// `new`, static method calls).
class SemanticComparer {
public:
    static const SemanticComparer& Default();

    bool Equals(const ast::LangElement* x, const ast::LangElement* y) const;
    int32_t GetHashCode(const ast::LangElement* element) const;

    /// True when x is not an expression; false when only y is not one;
    /// otherwise whether both have the same operation.
    static bool OperationEquals(const ast::LangElement* x, const ast::LangElement* y) noexcept;

    /// The floating-point hash: high xor low word for finite non-zero values,
    /// the exponent bits for zeros, infinities and NaN.
    static int32_t DoubleHash(double value) noexcept;
};

} // namespace quorvale::php::syntax::comparison

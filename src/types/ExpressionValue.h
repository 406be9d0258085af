// Compile-time values of expressions.
#pragma once

#include "types/nodes/ConstantValue.h"

namespace quorvale::php::syntax::ast {
class Expression;
}

namespace quorvale::php::controlflow::analysis {

class ExpressionValue {
public:
    using Value = nodes::tables::ConstantValue;

    /// The value an expression is known to have without analysis: a literal
    /// (strings up to 256 characters), the class name of `X::class` with a
    /// named class, or the concatenation of such strings. Concatenations
    /// longer than 31 characters are not folded, as analysis does not fold
    /// them either.
    static bool TryGetValue(const syntax::ast::Expression* expression, Value& value);
};

} // namespace quorvale::php::controlflow::analysis

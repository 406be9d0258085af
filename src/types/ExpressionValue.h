// Compile-time values of expressions.
#pragma once

#include "types/nodes/ConstantValue.h"

#include <string_view>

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

    /// PHP's conversion of a value to bool: null, 0, 0.0, "" and "0" are false.
    static bool ObjectToBool(const Value& value) noexcept;
    /// A string's truth: false only for "" and "0".
    static bool StringToBoolean(std::u16string_view text) noexcept { return !(text.empty() || text == u"0"); }
};

} // namespace quorvale::php::controlflow::analysis

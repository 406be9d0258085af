// Compile-time values of expressions.
#pragma once

#include "types/nodes/ConstantValue.h"

#include <optional>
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

    /// The value analysis stored on a non-literal expression; a read and a
    /// replacement may happen on different threads. Literals keep their own.
    static void SetValue(syntax::ast::Expression* expression, const Value& value);
    static void RemoveValue(syntax::ast::Expression* expression);
    /// `TryGetValue` as an optional: none is the unknown value.
    static std::optional<Value> GetValue(const syntax::ast::Expression* expression);
    /// The value analysis stored on the expression, none without one: unlike
    /// `GetValue` it never walks a concatenation.
    static std::optional<Value> GetStoredValue(const syntax::ast::Expression* expression);
    /// A value is known and it is null.
    static bool IsNullValue(const syntax::ast::Expression* expression);
    /// Whether two values are one instance: null, true, false and the
    /// integers 0, 1, 7 and 8 are shared; every other value is its own.
    static bool IsSameInstance(const Value& a, const Value& b) noexcept;

    /// PHP's conversion of a value to bool: null, 0, 0.0, "" and "0" are false.
    static bool ObjectToBool(const Value& value) noexcept;
    /// A string's truth: false only for "" and "0".
    static bool StringToBoolean(std::u16string_view text) noexcept { return !(text.empty() || text == u"0"); }
};

} // namespace quorvale::php::controlflow::analysis

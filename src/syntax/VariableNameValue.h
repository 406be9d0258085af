// A variable with an optional initial value, as the parser carries it between
// reductions (static variables, properties, parameters).
#pragma once

#include "syntax/VariableNameRef.h"
#include "syntax/ast/Expression.h"
#include "text/Span.h"

#include <string_view>

namespace quorvale::php::syntax {

class VariableNameValue {
public:
    VariableNameValue() = default;
    /// Only the start of `span` (the variable token, "$" included) is kept.
    VariableNameValue(syntax::Span span, std::u16string_view name, ast::Expression* initializer)
        : VariableNameValue(span, VariableName(name), initializer) {}
    VariableNameValue(syntax::Span span, VariableName name, ast::Expression* initializer)
        : initializer_(initializer), name_(span, std::move(name)) {}

    ast::Expression* Initializer() const noexcept { return initializer_; }
    const VariableNameRef& Name() const noexcept { return name_; }

private:
    ast::Expression* initializer_ = nullptr;
    VariableNameRef name_;
};

} // namespace quorvale::php::syntax

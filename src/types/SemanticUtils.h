// Counting helpers over call arguments and parameters, and what a method's
// returns tell about it.
#pragma once

#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Declarations.h"

#include <cstdint>
#include <span>

namespace quorvale::php::controlflow::analysis::helpers {

class SemanticUtils {
public:
    /// The position after the last argument that holds an expression (also
    /// a named one); 0 for none. A trailing empty argument, as a parse error
    /// leaves it, does not count.
    static int32_t GetParamsCount(std::span<const syntax::ast::ActualParam> arguments) noexcept {
        for (std::size_t i = arguments.size(); i > 0; --i)
            if (arguments[i - 1].Expression())
                return static_cast<int32_t>(i);
        return 0;
    }

    /// The position after the last parameter that is present and has a
    /// name; 0 for none.
    static int32_t GetRealParamsCount(syntax::ast::NodeArray<syntax::ast::FormalParam> parameters) noexcept {
        for (std::size_t i = parameters.size(); i > 0; --i)
            if (parameters[i - 1] && !parameters[i - 1]->Name().View().empty())
                return static_cast<int32_t>(i);
        return 0;
    }

    /// Whether the body has a return and every return gives `$this` or a
    /// `new static`; a return without a value answers no. Returns of nested
    /// functions and closures do not count.
    static bool ReturnsStatic(const syntax::ast::MethodDecl& method);
};

} // namespace quorvale::php::controlflow::analysis::helpers

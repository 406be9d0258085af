// Whether evaluating an expression may change state, so that writing it twice
// need not give the same value twice.
#pragma once

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::nodes::validation {

struct SideEffects {
    /// The expression holds a call (of a function, a method or a
    /// constructor), an assignment, `++` or `--` anywhere inside it.
    static bool MayHave(syntax::ast::LangElement* expression);
};

} // namespace quorvale::php::nodes::validation

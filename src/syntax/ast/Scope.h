// The parser's count of enclosing conditional blocks.
#pragma once

#include <cstdint>

namespace quorvale::php::syntax::ast {

/// Loops, `if`, `switch`, `try` and function bodies increment it on entry and
/// decrement it on exit; a declaration made while it is not 0 is conditional.
struct Scope {
    int32_t Value = 0;
    void Increment() noexcept { ++Value; }
    void Decrement() noexcept { --Value; }
    bool IsConditional() const noexcept { return Value != 0; }
};

} // namespace quorvale::php::syntax::ast

// The result of an anonymous class expression before `new` takes it: the
// declaration and the constructor's arguments.
#pragma once

#include "syntax/ast/CallSignature.h"
#include "syntax/ast/TypeRef.h"
#include "text/Span.h"

#include <vector>

namespace quorvale::php::syntax {

struct AnonymousClass {
    /// The anonymous type reference the factory made for the declaration.
    ast::TypeRef* Declaration = nullptr;
    /// The constructor arguments, a list the parser lent (null: none); it
    /// lives until the parse ends.
    const std::vector<ast::ActualParam>* Arguments = nullptr;
    /// The argument list, parentheses included; invalid when there is none.
    syntax::Span ArgumentsSpan = syntax::Span::Invalid();
};

} // namespace quorvale::php::syntax

// The loop over a fluent call chain shared by the finders.
#pragma once

#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"

namespace quorvale::php::refactoring::visitors {

template <class Visitor, class Test>
void WalkCallChain(Visitor& visitor, syntax::ast::DirectFcnCall& call, Test&& test) {
    for (syntax::ast::DirectFcnCall* at = &call; at;) {
        test(*at);
        for (const syntax::ast::ActualParam& argument : at->CallSignature().Parameters()) {
            syntax::ast::ActualParam copy = argument;
            visitor.VisitActualParam(copy);
        }
        syntax::ast::Expression* object = at->IsMemberOf();
        if (auto* inner = syntax::ast::NodeCast<syntax::ast::DirectFcnCall>(object)) {
            at = inner;
            continue;
        }
        visitor.VisitElement(object);
        return;
    }
}

} // namespace quorvale::php::refactoring::visitors

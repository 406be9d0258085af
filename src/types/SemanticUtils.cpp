/*
 * Tells from the shape of the return statements whether a method gives back its own object or a
 * new instance of the late-bound class. The body is walked with a stack, and each returned
 * expression goes to a small test that accepts `$this` and `new static`. The first return that
 * fails the test settles the answer as no.
 */
#include "types/SemanticUtils.h"

#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"

#include <vector>

namespace quorvale::php::controlflow::analysis::helpers {

using namespace syntax::ast;

namespace {

// Looks through one translated reference to the type as written, so a `static` wrapped that way
// still counts.
bool IsStaticClass(TypeRef* type) {
    if (auto* translated = NodeCast<TranslatedTypeRef>(type))
        type = translated->AsWritten();
    auto* reserved = NodeCast<ReservedTypeRef>(type);
    return reserved && reserved->Type() == ReservedTypeRef::ReservedType::Static;
}

bool ReturnsSelf(Expression* value) {
    if (!value)
        return false;
    if (auto* created = NodeCast<NewEx>(value))
        return IsStaticClass(created->ClassNameRef());
    // The member test keeps `$x->this` out: that reads a property that happens to be called
    // `this`.
    auto* variable = NodeCast<DirectVarUse>(value);
    return variable && !variable->IsMemberOf() && variable->Variable() == syntax::VariableName::ThisVariableName();
}

} // namespace

bool SemanticUtils::ReturnsStatic(const MethodDecl& method) {
    if (!method.Body())
        return false;
    // The walk stays among statements: expressions hold no returns of this
    // method (a closure's returns are its own). An explicit stack keeps deep
    // nesting off the call stack.
    std::vector<LangElement*> pending{method.Body()};
    std::vector<LangElement*> children;
    syntax::helpers::TraverseChildrenVisitor collector;
    // Stays false for a body without returns, so such a method does not pass merely because no
    // return failed.
    bool any = false;
    while (!pending.empty()) {
        LangElement* element = pending.back();
        pending.pop_back();
        if (auto* jump = NodeCast<JumpStmt>(element)) {
            if (jump->Type() != JumpStmt::Types::Return)
                continue;
            if (!ReturnsSelf(jump->Expression()))
                return false;
            any = true;
            continue;
        }
        // Nested declarations are dropped with their whole subtree.
        if (NodeCast<Expression>(element) || NodeCast<FunctionDecl>(element) || NodeCast<TypeDecl>(element))
            continue;
        children.clear();
        collector.CollectChildren(element, &children);
        // Pushed in reverse so that children pop in source order; absent children are left out.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it)
                pending.push_back(*it);
    }
    return any;
}

} // namespace quorvale::php::controlflow::analysis::helpers

/*
 * Searches an expression's tree with a visitor that raises a flag at the first construct that may
 * change state, then returns that flag.
 */
#include "flow/validation/SideEffects.h"

#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"

namespace quorvale::php::nodes::validation {

using namespace syntax::ast;

namespace {

class SideEffectFinder final : public syntax::TreeVisitor {
public:
    bool Found = false;

    void VisitElement(LangElement* element) override {
        // Once the flag is set, the remaining elements are skipped.
        if (!Found)
            TreeVisitor::VisitElement(element);
    }
    // These handlers do not descend into operands or arguments, as one hit settles the answer.
    void VisitFunctionCall(FunctionCall&) override { Found = true; }
    void VisitNewEx(NewEx&) override { Found = true; }
    void VisitAssignEx(AssignEx&) override { Found = true; }
    void VisitValueAssignEx(ValueAssignEx&) override { Found = true; }
    void VisitRefAssignEx(RefAssignEx&) override { Found = true; }
    void VisitIncDecEx(IncDecEx&) override { Found = true; }
    // A closure's body runs only when it is called.
    void VisitLambdaFunctionExpr(LambdaFunctionExpr&) override {}
};

} // namespace

bool SideEffects::MayHave(LangElement* expression) {
    // An absent expression evaluates nothing.
    if (!expression)
        return false;
    SideEffectFinder finder;
    finder.VisitElement(expression);
    return finder.Found;
}

} // namespace quorvale::php::nodes::validation

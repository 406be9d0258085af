/*
 * Walks a syntax tree while the context's stack holds the scope elements around the current node.
 * VisitElement asks the virtual IsScopeElement and keeps a PushScope alive during the base visit,
 * so pushes and pops stay paired and nested.
 */
#include "formatter/visitor/TreeContextVisitor.h"

#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"

namespace quorvale::php::formatter::visitor {

using namespace syntax::ast;

TreeContextVisitor::TreeContextVisitor(TreeContext* context) : context_(context) {
    if (!context)
        throw ArgumentNullException("context");
}

bool TreeContextVisitor::IsScopeElement(LangElement* element) const {
    return element->AsStatement() || NodeCast<GlobalCode>(element) || NodeCast<TraitsUse::TraitAdaptation>(element) ||
           NodeCast<MethodDecl>(element) || NodeCast<LambdaFunctionExpr>(element) || NodeCast<CatchItem>(element) ||
           NodeCast<FinallyItem>(element) || NodeCast<FieldDeclList>(element) || NodeCast<MatchArm>(element);
}

void TreeContextVisitor::VisitElement(LangElement* element) {
    // This test must come first, because IsScopeElement dereferences the element.
    if (!element)
        return;
    if (!IsScopeElement(element)) {
        TreeVisitor::VisitElement(element);
        return;
    }
    PushScope scope(*context_, element);
    TreeVisitor::VisitElement(element);
}

// Pushes without asking IsScopeElement, so overriding that test does not change this scope.
void TreeContextVisitor::VisitConditionalStmt(ConditionalStmt& x) {
    PushScope scope(*context_, &x);
    TreeVisitor::VisitConditionalStmt(x);
}

} // namespace quorvale::php::formatter::visitor

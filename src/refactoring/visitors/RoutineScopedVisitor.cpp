/*
 * Each override puts the node to SkipsRoutine and hands it to FindReferenceVisitor only on a false
 * answer. A finder whose walk enters through its own routine must therefore answer false for that
 * one, or the search ends before it starts.
 */
#include "refactoring/visitors/RoutineScopedVisitor.h"

#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;

void RoutineScopedVisitor::VisitFunctionDecl(FunctionDecl& x) {
    if (!SkipsRoutine(x))
        FindReferenceVisitor::VisitFunctionDecl(x);
}

void RoutineScopedVisitor::VisitMethodDecl(MethodDecl& x) {
    if (!SkipsRoutine(x))
        FindReferenceVisitor::VisitMethodDecl(x);
}

void RoutineScopedVisitor::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    if (!SkipsRoutine(x))
        FindReferenceVisitor::VisitLambdaFunctionExpr(x);
}

void RoutineScopedVisitor::VisitPropertyHookDecl(PropertyHookDecl& x) {
    if (!SkipsRoutine(x))
        FindReferenceVisitor::VisitPropertyHookDecl(x);
}

} // namespace quorvale::php::refactoring::visitors

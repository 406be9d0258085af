// A finder whose search stays within one routine: the functions, methods,
// closures and property hooks it skips are not walked at all.
#pragma once

#include "refactoring/visitors/FindReferenceVisitor.h"

namespace quorvale::php::refactoring::visitors {

class RoutineScopedVisitor : public FindReferenceVisitor {
public:
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitPropertyHookDecl(syntax::ast::PropertyHookDecl& x) override;

protected:
    using FindReferenceVisitor::FindReferenceVisitor;

    /// Whether the walk passes over `routine` with its body.
    virtual bool SkipsRoutine(const syntax::ast::LangElement& routine) const noexcept = 0;
};

} // namespace quorvale::php::refactoring::visitors

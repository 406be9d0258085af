// The checks of variables, assignments, arrays and iteration, output,
// operators, exceptions and parentheses.
#include "flow/CheckAnalysisVisitor.h"

namespace quorvale::php::controlflow::analysis {

void CheckAnalysisVisitor::CheckLocalVarAccess(syntax::ast::DirectVarUse&, const Access&) {}
void CheckAnalysisVisitor::CheckGlobalsVarAccess(syntax::ast::DirectVarUse&, const Access&) {}
void CheckAnalysisVisitor::CheckAssignment(syntax::ast::AssignEx&, const Access&, int32_t) {}
void CheckAnalysisVisitor::CheckArrayIndex(syntax::ast::Expression&) {}
void CheckAnalysisVisitor::CheckArrayUse(syntax::ast::Expression&, const Access&) {}
void CheckAnalysisVisitor::CheckForeach(syntax::ast::Expression*, syntax::ast::ForeachVar*, syntax::ast::ForeachVar*) {}
void CheckAnalysisVisitor::CheckArgumentUnpack(syntax::ast::Expression&) {}
void CheckAnalysisVisitor::CheckThrowExpression(syntax::ast::Expression*) {}
void CheckAnalysisVisitor::CheckMissusedCatchVariableTypeRef(const syntax::ast::TypeRef&, ClassRefNode*) {}
void CheckAnalysisVisitor::CheckPlusOperation(TypeRefMask, syntax::Span, TypeRefMask, int32_t) {}

} // namespace quorvale::php::controlflow::analysis

#include "types/RoutineHelpers.h"

#include "syntax/PHPDocBlockHelper.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "types/RoutineAnalysisStatus.h"

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;

std::shared_ptr<const ILocalsTable> RoutineHelpers::GetLocalsTable(const IRoutine& routine) {
    RoutineAnalysisStatus* status = RoutineAnalysisStatus::TryGet(routine.Element());
    return status ? status->Table.Load() : nullptr;
}

const php::ast::docblock::IDocBlock* RoutineHelpers::GetContainingRoutinePHPDoc(const LangElement* element) {
    for (; element; element = element->ContainingElement())
        if (NodeCast<FunctionDecl>(element) || NodeCast<MethodDecl>(element) || NodeCast<LambdaFunctionExpr>(element) ||
            NodeCast<PropertyHookDecl>(element))
            return syntax::PHPDocBlockHelper::GetPHPDoc(element);
    return nullptr;
}

} // namespace quorvale::php::controlflow::analysis

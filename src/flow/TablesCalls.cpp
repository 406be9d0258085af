// Calls over the declarations: functions, methods, `new`, closures and the
// binding of arguments to parameters.
#include "flow/TablesAnalysisVisitor.h"

#include "syntax/ast/Expressions.h"
#include "types/ClassRefGraph.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using typeref::TypeRefContextExtensions;

namespace {

bool IsReal(nodes::typeref::TypeRefMask mask) noexcept {
    return mask.HasTypeBits() && !mask.IsMixed();
}

} // namespace

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleFunctionCall(FunctionCall& x, int32_t branch, Access access) {
    return ExpressionAnalysisVisitor::HandleFunctionCall(x, branch, access);
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleNewEx(NewEx& x) {
    VisitElement(x.ClassNameRef());
    for (const ActualParam& parameter : x.CallSignature().Parameters())
        VisitRead(parameter.Expression());
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    // `new` makes an object of that very class, never of a subclass.
    const TypeRefMask made =
        TypeRefContextExtensions::AsObjectTypeMask(context, x.ClassNameRef(), routine.get(), &ClassGraph(), true)
            .WithSubclasses(false);
    if (IsReal(made))
        return made;
    return context.GetPrimitiveTypeMask(nodes::typeref::PhpTypeCode::Object).WithSubclasses(true);
}

} // namespace quorvale::php::controlflow::analysis

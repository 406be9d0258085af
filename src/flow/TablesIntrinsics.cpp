// The intrinsic functions in the flow: their pure results applied to the
// call, and their effects on the flow state.
#include "flow/TablesAnalysisVisitor.h"

#include "flow/IntrinsicFunctions.h"
#include "flow/LocalsTable.h"
#include "types/FunctionCallContext.h"

namespace quorvale::php::controlflow::analysis {

bool TablesAnalysisVisitor::HandleIntrinsicCall(syntax::ast::FunctionCall&, const CallInfo&,
                                                const std::shared_ptr<const nodes::tables::ITableFunction>&, int32_t) {
    return false;
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::ExpectedLambdaType(const typeref::FunctionCallContext& call,
                                                                      int32_t index) {
    return call.Function().GetExpectedParamType(Table().Context(), index, &call);
}

} // namespace quorvale::php::controlflow::analysis

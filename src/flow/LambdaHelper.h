// Closures met while a routine is analysed: the type each one gives back to
// the analysis that meets it, and what that analysis expected of it.
#pragma once

#include "flow/AnalysisChain.h"
#include "types/IRoutine.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefMask.h"

#include <functional>
#include <memory>

namespace quorvale::php::nodes::tables {
class ITables;
}
namespace quorvale::php::syntax::ast {
class FormalParam;
class LambdaFunctionExpr;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::controlflow::analysis {

/// One closure as the analysis of its enclosing routine meets it.
struct LambdaMeeting {
    /// The context of the meeting analysis; the answer is a mask of it.
    typeref::TypeRefContext& Context;
    /// The callable type the closure is passed as (a mask of `Context`); 0
    /// when nothing is expected.
    nodes::typeref::TypeRefMask ExpectedCallable;
    /// Null when the meeting analysis runs on no chain.
    const AnalysisChain* Chain = nullptr;
    const syntax::ast::LambdaFunctionExpr& Lambda;
    std::shared_ptr<const IRoutine> Enclosing;
    std::shared_ptr<const nodes::tables::ITables> Tables;
};

/// The return type of a closure met during an analysis.
using LambdaFunctionExprHandler = std::function<nodes::typeref::TypeRefMask(const LambdaMeeting&)>;

/// The handler of the state at a position: it analyses a closure only when
/// nothing states its return type and no table of it exists yet.
class LambdaHelper {
public:
    /// Raised first for every closure met.
    std::function<void(const LambdaMeeting&)> LambdaMet;

    /// A handler that raises the event this helper holds now; it does not
    /// refer to the helper.
    LambdaFunctionExprHandler Handler() const;
    nodes::typeref::TypeRefMask HandleLambdaExpr(const LambdaMeeting& meeting) const;
};

/// A type analysis inferred for an untyped closure parameter from the
/// callable the closure was passed as; kept on the parameter.
struct InferredParameterType {
    std::shared_ptr<typeref::TypeRefContext> Context;
    nodes::typeref::TypeRefMask Mask;
};

/// Publishes and reads the inferred type of a parameter.
void SetInferredType(syntax::ast::FormalParam& parameter, const typeref::TypeRefContext& context,
                     nodes::typeref::TypeRefMask mask);
std::shared_ptr<const InferredParameterType> GetInferredType(const syntax::ast::FormalParam& parameter);

/// The type a doc comment of the closure states for its result (`@return`),
/// in `context`; 0 without one.
nodes::typeref::TypeRefMask GetLambdaDocReturnType(typeref::TypeRefContext& context, const IRoutine& closure);

/// The result type of the closure's published table, in `context`; all ones
/// when it has none.
nodes::typeref::TypeRefMask GetLambdaTableResultType(typeref::TypeRefContext& context, const IRoutine& closure);

} // namespace quorvale::php::controlflow::analysis

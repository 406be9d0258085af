/*
 * Finds the type a closure gives back to the analysis that reaches it: a declared return type
 * wins, then a documented one, then the result type of the closure's locals table. If that table
 * is absent, a nested analysis of the closure runs first. A mask has meaning only within its own
 * context, so masks are translated whenever they pass from one context to another. Types inferred
 * for closure parameters travel separately, as snapshots kept on the parameter's syntax node.
 */
#include "flow/LambdaHelper.h"

#include "flow/LocalsTable.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/RoutineFactory.h"
#include "nodes/Routines.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "text/SharedSlot.h"
#include "types/PublishedArena.h"
#include "types/RoutineHelpers.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::controlflow::analysis {

using nodes::typeref::TypeRefMask;

namespace {

// The slot starts out null, so a reader can find this property on a parameter before any type has
// been stored in it.
class StoredInferredType final : public syntax::PropertyObject {
public:
    text::SharedSlot<InferredParameterType> Value{nullptr};
};

} // namespace

TypeRefMask GetLambdaTableResultType(typeref::TypeRefContext& context, const IRoutine& closure) {
    const auto table = RoutineHelpers::GetLocalsTable(closure);
    if (!table)
        return TypeRefMask::Mixed();
    const auto* own = dynamic_cast<const LocalsTable*>(table.get());
    const TypeRefMask result = own ? own->GetResolvedResultType() : table->ResultType();
    // The table's bits refer to the table's own context and would name other types if they were
    // returned unchanged.
    return context.AddToContext(table->Context(), result);
}

void SetInferredType(syntax::ast::FormalParam& parameter, const typeref::TypeRefContext& context, TypeRefMask mask) {
    auto inferred = std::make_shared<InferredParameterType>();
    // The snapshot owns a context of its own, so it does not depend on the lifetime of the
    // analysis that inferred it. Both fields are filled before the store, so readers never load a
    // half-built value.
    inferred->Context = std::make_shared<typeref::TypeRefContext>();
    inferred->Mask = inferred->Context->AddToContext(context, mask);
    PublishedArena::GetOrAddProperty<StoredInferredType>(parameter).Value.Store(std::move(inferred));
}

std::shared_ptr<const InferredParameterType> GetInferredType(const syntax::ast::FormalParam& parameter) {
    const auto* stored = parameter.GetProperty<StoredInferredType>();
    return stored ? stored->Value.Load() : nullptr;
}

TypeRefMask GetLambdaDocReturnType(typeref::TypeRefContext& context, const IRoutine& closure) {
    const auto* block =
        dynamic_cast<const doccomments::DocBlock*>(syntax::PHPDocBlockHelper::GetPHPDoc(closure.Element()));
    const doccomments::ReturnTag* tag = doccomments::DocCommentExtensions::GetReturn(block);
    // The zero mask tells `HandleLambdaExpr` to go on to the closure's table.
    if (!tag || tag->TypeName().IsEmpty())
        return TypeRefMask();
    return typeref::TypeRefMaskParser::GetTypeMask(context, tag->TypeName().View(), closure.NamingCtx(), &closure);
}

LambdaFunctionExprHandler LambdaHelper::Handler() const {
    return [helper = *this](const LambdaMeeting& meeting) { return helper.HandleLambdaExpr(meeting); };
}

TypeRefMask LambdaHelper::HandleLambdaExpr(const LambdaMeeting& meeting) const {
    // Raised ahead of every return and of the nested analysis, so listeners also hear of closures
    // whose type is declared. Calling an empty `std::function` would throw, hence the test.
    if (LambdaMet)
        LambdaMet(meeting);
    const auto closure = RoutineFactory::CreateRoutine(meeting.Lambda, meeting.Enclosing);
    if (const syntax::ast::TypeRef* declared = static_cast<const RoutineBase&>(*closure).ReturnType())
        return meeting.Context.GetTypeMask(declared, closure.get(), nullptr).WithSubclasses(true);
    if (const TypeRefMask documented = GetLambdaDocReturnType(meeting.Context, *closure); documented.Value != 0)
        return documented;
    if (!RoutineHelpers::GetLocalsTable(*closure)) {
        // The closure's own analysis: closures inside it answer the same way.
        AnalysisChain fresh(AnalysisChain::KeepStale);
        // `chain` may refer to `fresh`, so `fresh` has to live until both passes are done.
        const AnalysisChain& chain = meeting.Chain ? *meeting.Chain : fresh;
        auto analysis = State::CreateAnalysis(closure, meeting.Tables, chain);
        // Must be set before the first pass, which may already meet inner closures.
        analysis->Visitor->SetLambdaHandler(Handler());
        bool needsSecondPass = false;
        if (RoutineAnalysis::AnalyseRoutine(*analysis, chain, true, needsSecondPass) && needsSecondPass)
            RoutineAnalysis::Analyse2ndPass(*analysis, chain);
    }
    // If the analysis left no table, this yields the all-ones mask.
    return GetLambdaTableResultType(meeting.Context, *closure);
}

} // namespace quorvale::php::controlflow::analysis

/*
 * Works out the type of a project's global variable from the places that give it a value. A node
 * asks each place in turn: an assigned expression is typed through the analysis of the routine
 * around it, a doc comment through its tag's type name. Every mask handed back is expressed in the
 * caller's type context, and a place that yields nothing counts as mixed. Analysing one routine
 * may ask for further globals, so a per-thread depth counter bounds that recursion.
 */
#include "project/tables/GlobalVarNode.h"

#include "nodes/AstHelpers.h"
#include "nodes/NodeHelpers.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Statements.h"
#include "types/ILocalsTable.h"
#include "types/IRoutine.h"
#include "types/PHPDoc.h"
#include "types/RoutineAnalysisHooks.h"
#include "types/RoutineAnalysisStatus.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::nodes::project::containers {

using typeref::TypeRefMask;

namespace {

/// Analyses nested on this thread for the types of globals: a global assigned
/// from a global of another file assigned from another's, and so on, stops
/// with mixed after three.
thread_local int32_t nestedAnalyses = 0;
constexpr int32_t MaxNestedAnalyses = 3;

// Raises the depth for one analysis and lowers it on every way out, exceptions included. Copying
// is deleted because a copy would lower the count without having raised it.
struct NestingScope {
    NestingScope() noexcept { ++nestedAnalyses; }
    ~NestingScope() { --nestedAnalyses; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
};

// Tries the cheapest answer first: the type the expression already shows, then a published locals
// table, and last a new analysis of the routine.
TypeRefMask ExpressionType(const syntax::ast::Expression& expression, const syntax::VariableName& name,
                           controlflow::typeref::TypeRefContext& table) {
    const auto routine = NodeHelpers::GetContainingRoutine(&expression);
    if (!routine)
        return TypeRefMask::Mixed();
    // A mixed answer is not taken as final here; the analysis below may still find something
    // narrower.
    if (std::optional<TypeRefMask> known = AstHelpers::GetExpressionType(&expression, table, routine.get()))
        if (!known->IsMixed())
            return *known;
    // Depths 0, 1 and 2 go on; at 3 the answer is mixed, even if a finished table is already
    // published.
    if (nestedAnalyses >= MaxNestedAnalyses)
        return TypeRefMask::Mixed();
    const IProject* project = AstHelpers::GetProject(routine->Element()->ContainingSourceUnit());
    const auto tables = project ? project->Tables() : nullptr;
    if (!tables)
        return TypeRefMask::Mixed();
    const auto* status = controlflow::analysis::RoutineAnalysisStatus::TryGet(routine->Element());
    // The global code this very work is analysing has no answer yet; one
    // that another thread analyses is waited for by the analysis below.
    const bool elsewhere = status && status->InProgressElsewhere();
    if (status && !elsewhere && status->InProgress.load(std::memory_order_acquire) != 0)
        return TypeRefMask::Mixed();
    std::shared_ptr<const controlflow::analysis::ILocalsTable> locals;
    // A table is reused only if it was made at the tables' current version; otherwise `locals`
    // stays null and the routine is analysed again.
    if (status && !elsewhere && status->Version.load(std::memory_order_acquire) == tables->Version())
        locals = status->Table.Load();
    if (!locals) {
        NestingScope nesting;
        locals = controlflow::analysis::RoutineAnalysisHooks::EnsureRoutineAnalysed(routine, tables);
    }
    // The expression's own slot holds the mask of whichever walk passed it
    // last (a state-at-a-position run, a pass never published), in that
    // walk's context; the published table's record of the variable belongs
    // to the table's context.
    const TypeRefMask analysed = locals ? locals->GetVarType(name.View()) : TypeRefMask();
    if (!locals || !analysed.HasTypeBits())
        return TypeRefMask::Mixed();
    // A mask's type bits have meaning only within their own context, so they are carried over into
    // the caller's; returned as they are, they could stand for other types there.
    return table.AddToContext(locals->Context(), analysed);
}

TypeRefMask DocCommentType(const syntax::ast::PHPDocStmt& statement, const syntax::VariableName& name,
                           controlflow::typeref::TypeRefContext& table) {
    const auto* block = dynamic_cast<const doccomments::DocBlock*>(statement.PHPDoc());
    const doccomments::GlobalTag* tag = controlflow::PHPDoc::GetGlobalTag(block, name.View());
    if (!tag || tag->TypeName().IsEmpty())
        return TypeRefMask::Mixed();
    const auto routine = NodeHelpers::GetContainingRoutine(&statement);
    if (!routine)
        return TypeRefMask::Mixed();
    // The tag's type name is resolved with the naming context of the routine around the comment,
    // not that of the code asking.
    return controlflow::typeref::TypeRefMaskParser::GetTypeMask(table, tag->TypeName().View(), routine->NamingCtx(),
                                                                routine.get());
}

} // namespace

TypeRefMask GlobalVarMemento::GetExpectedType(controlflow::typeref::TypeRefContext& table) const {
    if (const auto* expression = std::get_if<const syntax::ast::Expression*>(&Value); expression && *expression)
        return ExpressionType(**expression, Name, table);
    if (const auto* statement = std::get_if<const syntax::ast::PHPDocStmt*>(&Value); statement && *statement)
        return DocCommentType(**statement, Name, table);
    return TypeRefMask::Mixed();
}

// The name is copied, not moved, since the memento is stored whole and looks its variable up by
// its own name.
GlobalVarNode::GlobalVarNode(GlobalVarMemento memento) : name_(memento.Name) {
    // A memento without a source is dropped, so an empty `places_` means that no value is known.
    if (!std::holds_alternative<std::monostate>(memento.Value))
        places_.push_back(std::move(memento));
}

GlobalVarNode::GlobalVarNode(syntax::VariableName name, std::vector<GlobalVarMemento> mementos)
    : name_(std::move(name)), places_(std::move(mementos)) {}

bool GlobalVarNode::HasValueSource() const noexcept {
    return !places_.empty();
}

text::SharedString GlobalVarNode::VariableKeyword() const {
    static const text::SharedString keyword = text::SharedString::MakeImmortal(u"global");
    return keyword;
}

// The call site and flags are ignored: a global's type depends only on its places.
TypeRefMask GlobalVarNode::GetExpectedType(TypeRefContext& table, const typeref::ICallSiteContext*, int32_t) const {
    if (places_.empty())
        return TypeRefMask::Mixed();
    if (places_.size() == 1)
        return places_[0].GetExpectedType(table);
    // The union starts empty rather than mixed, so that mixed comes only from the places
    // themselves or from the fallback at the end.
    TypeRefMask merged;
    for (const GlobalVarMemento& place : places_)
        merged = controlflow::typeref::TypeRefContextExtensions::MergeMixedAware(table, merged,
                                                                                 place.GetExpectedType(table));
    return merged.HasTypeBits() ? merged : TypeRefMask::Mixed();
}

} // namespace quorvale::php::nodes::project::containers

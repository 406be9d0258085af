// The check pass' frame: construction, the walk, the per-block lists of
// diagnostics and the report. The checks themselves live in CheckRoutine.cpp,
// CheckCalls.cpp and CheckVariables.cpp.
#include "flow/CheckAnalysisVisitor.h"

#include "text/Exceptions.h"
#include "types/IRoutine.h"
#include "types/TypeRefContext.h"
#include "types/cfg/ControlFlowGraph.h"

namespace quorvale::php::controlflow::analysis {

CheckAnalysisVisitor::CheckAnalysisVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables,
                                           errors::IErrorsHandler* handler, int32_t flags, std::stop_token stop,
                                           Frame frame)
    : TablesAnalysisVisitor(table, std::move(tables), true, std::move(stop), std::move(frame)), handler_(handler),
      flags_(flags) {
    if (!handler)
        throw ArgumentNullException("handler");
    // The calls' own diagnostics (binding, overload candidates) come here.
    SetErrorSink(this);
}

CheckAnalysisVisitor::~CheckAnalysisVisitor() = default;

void CheckAnalysisVisitor::BeginChecks(const Block* holder, bool clear) {
    holder_ = holder;
    current_.reset();
    if (const auto found = listOf_.find(holder); found != listOf_.end()) {
        current_ = found->second;
        if (clear) {
            lists_[found->second].Errors.clear();
            lists_[found->second].StartedThisWalk = true;
        }
    }
}

void CheckAnalysisVisitor::VisitCFG(ControlFlowGraph& graph) {
    // Each walk decides anew which lists it reports: those of the blocks it
    // starts, and the graph's.
    for (ErrorList& list : lists_)
        list.StartedThisWalk = false;
    BeginChecks(nullptr, true);
    TablesAnalysisVisitor::VisitCFG(graph);
    if (!IsStopped() && !SecondPassDue()) {
        BeginChecks(nullptr, false);
        CheckSignature();
        CheckLabels(graph);
        CheckVarsUse();
        CheckRoutine();
        ReportErrors(graph);
    }
    holder_ = nullptr;
    current_.reset();
}

void CheckAnalysisVisitor::VisitCFGBlockInit(Block& block) {
    BeginChecks(&block, true);
    TablesAnalysisVisitor::VisitCFGBlockInit(block);
}

errors::CommonError* CheckAnalysisVisitor::AddError(errors::CommonError error) {
    if (!current_) {
        if (const auto found = listOf_.find(holder_); found != listOf_.end())
            current_ = found->second;
        else {
            current_ = lists_.size();
            listOf_.emplace(holder_, lists_.size());
            lists_.push_back(ErrorList{holder_, {}, true});
        }
    }
    ErrorList& list = lists_[*current_];
    list.StartedThisWalk = true;
    // Equality is overlap, not transitive: a scan of the list, never a set.
    for (errors::CommonError& kept : list.Errors)
        if (kept.Equals(error))
            return &kept;
    return &list.Errors.emplace_back(std::move(error));
}

void CheckAnalysisVisitor::ReportErrors(ControlFlowGraph& graph) {
    std::vector<errors::CommonError> all(graph.ControlFlowErrors().begin(), graph.ControlFlowErrors().end());
    for (const ErrorList& list : lists_)
        if (list.StartedThisWalk)
            all.insert(all.end(), list.Errors.begin(), list.Errors.end());
    const auto routine = Table().Routine();
    if (routine)
        handler_->HandleErrors(*routine, all);
}

std::u16string CheckAnalysisVisitor::TypeText(TypeRefMask mask) const {
    const auto routine = Table().Routine();
    return Table().Context().ToString(mask, false, false, false, 0, routine ? routine->NamingCtx() : nullptr);
}

} // namespace quorvale::php::controlflow::analysis

// The check pass' frame: construction, the walk, the per-block lists of
// diagnostics and the report. The checks themselves live in CheckRoutine.cpp,
// CheckCalls.cpp and CheckVariables.cpp.
#include "flow/CheckAnalysisVisitor.h"

#include "text/Exceptions.h"
#include "types/IRoutine.h"
#include "types/TypeRefContext.h"
#include "types/cfg/ControlFlowGraph.h"

#include <algorithm>
#include <iterator>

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

std::optional<std::size_t> CheckAnalysisVisitor::FindList(const Block* holder) const {
    for (std::size_t i = 0; i < lists_.size(); ++i)
        if (lists_[i].Holder == holder)
            return i;
    return std::nullopt;
}

void CheckAnalysisVisitor::BeginChecks(const Block* holder, bool clear) {
    holder_ = holder;
    current_ = FindList(holder);
    if (current_ && clear) {
        lists_[*current_].Errors.clear();
        lists_[*current_].StartedThisWalk = true;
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
        current_ = FindList(holder_);
        if (!current_) {
            current_ = lists_.size();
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
    const auto routine = Table().Routine();
    if (!routine)
        return;
    std::size_t count = graph.ControlFlowErrors().size();
    for (const ErrorList& list : lists_)
        if (list.StartedThisWalk)
            count += list.Errors.size();
    // The lists' diagnostics move into the report: a walk reports only the
    // lists it started, and starting a list again empties it first.
    std::vector<errors::CommonError> all;
    all.reserve(count);
    all.insert(all.end(), graph.ControlFlowErrors().begin(), graph.ControlFlowErrors().end());
    for (ErrorList& list : lists_)
        if (list.StartedThisWalk) {
            std::move(list.Errors.begin(), list.Errors.end(), std::back_inserter(all));
            list.Errors.clear();
        }
    handler_->HandleErrors(*routine, all);
}

std::u16string CheckAnalysisVisitor::TypeText(TypeRefMask mask) const {
    const auto routine = Table().Routine();
    return Table().Context().ToString(mask, false, false, false, 0, routine ? routine->NamingCtx() : nullptr);
}

} // namespace quorvale::php::controlflow::analysis

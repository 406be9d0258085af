/*
 * Runs a forward data-flow analysis over a routine's control flow graph until the locals states
 * settle. Each reached block stores an entry state; a visit copies it into state_, lets the
 * statements change that copy, and the edges then carry it to their targets through
 * TraverseToBlock. A target is queued when it is first reached or when merging changes its entry
 * state. Edges known never to be taken are held back in side_ and followed only in a late phase,
 * so they don't influence live code. States live in the arena until the visitor is destroyed.
 */
#include "flow/AnalysisVisitor.h"

#include "syntax/ast/Expressions.h"
#include "text/Exceptions.h"
#include "types/ExpressionValue.h"

#include <stdexcept>

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using nodes::typeref::TypeRefMask;

namespace {

/// -1 when the condition is constant false, 1 constant true, 0 unknown.
int32_t ConstantTruth(const Expression* condition) {
    ExpressionValue::Value value;
    // A missing condition counts as unknown, which leaves both targets of the edge reachable.
    if (!condition || !ExpressionValue::TryGetValue(condition, value))
        return 0;
    return ExpressionValue::ObjectToBool(value) ? 1 : -1;
}

} // namespace

AnalysisVisitor::AnalysisVisitor(LocalsTable& table, std::stop_token stop)
    : table_(table), stop_(std::move(stop)), blocks_(&arena_), side_(&arena_), worklist_(&arena_), states_(&arena_) {}

TypeRefMask AnalysisVisitor::HandleLambdaExpr(const LambdaFunctionExpr& lambda, TypeRefMask expectedCallable) {
    if (!lambdaHandler_)
        return TypeRefMask::Mixed();
    return lambdaHandler_(LambdaMeeting{table_.Context(), expectedCallable, chain_, lambda, table_.Routine(), tables_});
}

AnalysisVisitor::~AnalysisVisitor() {
    // The arena gives the memory back at once; the states' facts hold text
    // of their own, so each state is still destroyed.
    for (LocalsState* state : states_)
        state->~LocalsState();
}

// Recording the state in states_ is what gets it destroyed, since the arena only frees memory.
// Clearing blocks_ between passes therefore leaves earlier states alive and pointers such as
// spare_ valid.
LocalsState* AnalysisVisitor::NewState(const LocalsState& from) {
    void* memory = arena_.allocate(sizeof(LocalsState), alignof(LocalsState));
    auto* state = new (memory) LocalsState(from, &arena_);
    states_.push_back(state);
    return state;
}

// Adds an empty entry for a block not seen before. A null State means that no edge has reached the
// block yet; the const lookups use find so that asking adds nothing.
AnalysisVisitor::BlockInfo& AnalysisVisitor::Info(const Block* block) {
    return blocks_[block];
}

const LocalsState* AnalysisVisitor::GetLocalsState(const Block& block) const {
    auto found = blocks_.find(&block);
    return found == blocks_.end() ? nullptr : found->second.State;
}

int32_t AnalysisVisitor::VisitsOf(const Block& block) const {
    auto found = blocks_.find(&block);
    return found == blocks_.end() ? 0 : found->second.Visits;
}

void AnalysisVisitor::Enqueue(Block* block) {
    BlockInfo& info = Info(block);
    if (info.Queued)
        return;
    info.Queued = true;
    worklist_.push_back(block);
}

bool AnalysisVisitor::AnalyseGraph(ControlFlowGraph& graph, const LocalsState& initial, bool secondPass) {
    if (secondPass) {
        secondPass_ = true;
        table_.StartSecondPass();
    }
    // Every pass starts from no stored state.
    blocks_.clear();
    side_.clear();
    worklist_.clear();
    blockVisits_ = 0;
    guardHits_ = 0;
    redirects_.clear();
    stopped_ = false;
    requires2ndPass_ = false;
    // The start block's entry state and the working state must be separate objects, because
    // visiting statements changes state_ and would otherwise alter what the block starts from.
    Info(graph.Start()).State = NewState(initial);
    state_ = NewState(initial);
    VisitCFG(graph);
    return !stopped_;
}

void AnalysisVisitor::VisitCFG(ControlFlowGraph& graph) {
    exceptionExit_ = graph.Exception();
    exceptionBlock_ = graph.Exception();
    latePhase_ = false;
    Enqueue(graph.Start());
    for (;;) {
        while (!worklist_.empty()) {
            // The counter starts at 0, so a stop requested beforehand is noticed before the first
            // block, and afterwards once per StopCheckInterval block visits.
            if (blockVisits_ % StopCheckInterval == 0 && stop_.stop_requested()) {
                stopped_ = true;
                worklist_.clear();
                return;
            }
            Block* block = worklist_.front();
            worklist_.pop_front();
            // Cleared before the visit so that a block whose own edges lead back to it can be
            // queued again.
            Info(block).Queued = false;
            block->Visit(*this);
        }
        if (latePhase_)
            break;
        // Code that only a never-taken edge leads to is still analysed, with
        // what reached that edge, once everything else has settled.
        latePhase_ = true;
        bool added = false;
        for (auto& [block, state] : side_) {
            BlockInfo& info = Info(block);
            // A normal edge reached this block after it was set aside, so it already has a live
            // state and the parked one is dropped.
            if (info.State)
                continue;
            info.State = state;
            Enqueue(const_cast<Block*>(block));
            added = true;
        }
        side_.clear();
        if (!added)
            break;
    }
}

// Must run before anything else in a block's visit, as it replaces state_ as a whole. The visit
// after the first MaxVisitsPerBlock ones, and each later one, widens the stored state before
// copying it, so later merges into the block also start from the widened facts.
void AnalysisVisitor::VisitCFGBlockInit(Block& block) {
    BlockInfo& info = Info(&block);
    if (!info.State)
        throw InvalidOperationException("Block does not have initial state.");
    ++blockVisits_;
    if (++info.Visits > MaxVisitsPerBlock) {
        info.State->Widen();
        ++guardHits_;
    }
    state_->CopyFrom(*info.State);
}

void AnalysisVisitor::VisitCFGBlockInternal(Block& block) {
    redirected_ = false;
    VisitCFGBlockStatements(block);
    if (redirected_) {
        redirected_ = false;
        // Reflects the latest visit only: a block that redirected once and no longer does so is
        // erased below. The block's normal next edge is not followed while it redirects.
        redirects_[&block] = redirectTarget_;
        TraverseToBlock(*state_, redirectTarget_);
        return;
    }
    if (!redirects_.empty())
        redirects_.erase(&block);
    if (Edge* edge = block.NextEdge())
        edge->Visit(*this);
}

// Takes effect only when the statement is the very one being visited at the top level of the block
// and nothing follows it; in other positions the request is ignored. The redirect is only noted
// here and followed once the block's statements are done. A null target means the exception exit.
void AnalysisVisitor::TryChangeEdgeFromCurrentStatement(Statement& statement, Block* target) {
    if (!currentBlock_ || statementIndex_ >= currentBlock_->Statements().size() ||
        currentBlock_->Statements()[statementIndex_] != &statement || NextStatement())
        return;
    redirected_ = true;
    redirectTarget_ = target ? target : exceptionExit_;
}

void AnalysisVisitor::VisitCFGBlock(Block& block) {
    VisitCFGBlockInit(block);
    VisitCFGBlockInternal(block);
}

void AnalysisVisitor::VisitCFGCatchBlock(CatchBlock& block) {
    VisitCFGBlockInit(block);
    if (const std::u16string* name = block.VariableName()) {
        // Has to come after VisitCFGBlockInit, which would overwrite the variable, and before the
        // statements that read it.
        state_->SetVar(*name, HandleCatchVariableTypeRef(block));
        state_->SetVarUsed(*name);
    }
    VisitCFGBlockInternal(block);
}

void AnalysisVisitor::VisitCFGCaseBlock(CaseBlock& block) {
    VisitCFGBlockInit(block);
    VisitElement(block.CaseValue());
    VisitCFGBlockInternal(block);
}

// A null target is ignored, so callers can pass an absent finally block. The first state to arrive
// is copied, not shared, because the caller goes on changing its own.
void AnalysisVisitor::TraverseToBlock(const LocalsState& state, Block* target, bool unreachable) {
    if (!target)
        return;
    BlockInfo& info = Info(target);
    if (!info.State) {
        if (unreachable && !latePhase_) {
            // Several never-taken edges to the same block merge their states here, without
            // queueing it.
            auto [entry, inserted] = side_.try_emplace(target, nullptr);
            if (inserted)
                entry->second = NewState(state);
            else
                entry->second->MergeFrom(state);
            return;
        }
        info.State = NewState(state);
        Enqueue(target);
        return;
    }
    // A late state must not flow back into settled blocks. As a consequence a block first reached
    // in the late phase keeps its first state and is visited once, even inside a loop.
    if (unreachable || latePhase_)
        return;
    // Queueing only on a change is what lets loops come to rest.
    if (info.State->MergeFrom(state))
        Enqueue(target);
}

// Copies state_ into a reusable object to avoid filling the arena with a snapshot per edge visit.
// The spare is taken out of spare_, so a nested call gets a new state instead of overwriting the
// one in use.
LocalsState* AnalysisVisitor::TakeSpare() {
    LocalsState* copy = spare_;
    spare_ = nullptr;
    if (copy)
        copy->CopyFrom(*state_);
    else
        copy = NewState(*state_);
    return copy;
}

void AnalysisVisitor::ReturnSpare(LocalsState* spare) {
    spare_ = spare;
}

// The base version evaluates the condition the same way for both branches. Callers pass 1 for the
// branch where it holds and -1 for the other.
bool AnalysisVisitor::VisitCondition(Expression& condition, int32_t) {
    VisitElement(&condition);
    return false;
}

TypeRefMask AnalysisVisitor::HandleCatchVariableTypeRef(CatchBlock& block) {
    if (!block.TypeRef())
        return TypeRefMask::Mixed();
    const auto routine = table_.Routine();
    const TypeRefMask mask = table_.Context().GetTypeMask(block.TypeRef(), routine.get(), nullptr);
    // A catch clause also takes subclasses of the named class, so the mask includes them.
    return mask.HasTypeBits() ? mask.WithSubclasses(true) : TypeRefMask::Mixed();
}

TypeRefMask AnalysisVisitor::HandleForeachEnumeree(ForeachMoveNextEdge&) {
    return TypeRefMask::Mixed();
}

void AnalysisVisitor::VisitCFGSimpleEdge(SimpleEdge& edge) {
    TraverseToBlock(*state_, edge.Target());
}

// Each branch starts from the state before the condition, so what the true visit changed does not
// leak into the false one. For a constant true condition truth is 1 and the false target is passed
// as unreachable; for constant false it is -1 and the true target is.
void AnalysisVisitor::VisitCFGConditionalEdge(ConditionalEdge& edge) {
    LocalsState* before = TakeSpare();
    if (edge.Condition())
        VisitCondition(*edge.Condition(), 1);
    // Read after the visit: the value the condition has with this state,
    // not the one an earlier visit of the block left on it.
    const int32_t truth = ConstantTruth(edge.Condition());
    TraverseToBlock(*state_, edge.TrueTarget(), truth < 0);
    state_->CopyFrom(*before);
    if (edge.Condition())
        VisitCondition(*edge.Condition(), -1);
    TraverseToBlock(*state_, edge.FalseTarget(), truth > 0);
    ReturnSpare(before);
}

// An exception can be thrown before the body has done anything, so the catch and finally blocks
// also receive the state on entry to the try. What the body assigns reaches them through
// VisitCFGLeaveTryEdge.
void AnalysisVisitor::VisitCFGTryCatchEdge(TryCatchEdge& edge) {
    TraverseToBlock(*state_, edge.BodyBlock());
    for (CatchBlock* block : edge.CatchBlocks())
        TraverseToBlock(*state_, block);
    TraverseToBlock(*state_, edge.FinallyBlock());
}

// Kind 0 passes the state to the catch blocks, the finally block and the target; kind 2 to the
// target alone; other kinds to the finally block and the target.
void AnalysisVisitor::VisitCFGLeaveTryEdge(LeaveTryEdge& edge) {
    if (edge.Kind() == 0)
        for (CatchBlock* block : edge.TryScope()->CatchBlocks())
            TraverseToBlock(*state_, block);
    if (edge.Kind() != 2)
        TraverseToBlock(*state_, edge.TryScope()->FinallyBlock());
    TraverseToBlock(*state_, edge.Target());
}

void AnalysisVisitor::VisitCFGForeachEnumereeEdge(ForeachEnumereeEdge& edge) {
    VisitElement(edge.Enumeree());
    TraverseToBlock(*state_, edge.Target());
}

void AnalysisVisitor::VisitCFGForeachMoveNextEdge(ForeachMoveNextEdge& edge) {
    LocalsState* before = TakeSpare();
    TypeRefMask element = HandleForeachEnumeree(edge);
    // A zero mask says nothing about the element and must not close off the body. A non-zero mask
    // without type bits does: the body is then treated as never entered.
    if (element.Value == 0)
        element = TypeRefMask::Mixed();
    TraverseToBlock(*state_, edge.BodyBlock(), !element.HasTypeBits());
    // The loop's exit gets the state from before the element was handled.
    TraverseToBlock(*before, edge.NextBlock());
    ReturnSpare(before);
}

void AnalysisVisitor::VisitCFGSwitchEdge(SwitchEdge& edge) {
    VisitElement(edge.SwitchValue());
    // Taken after the switch value is visited, so its effects are seen by each case, while the
    // effects of one case value are not passed to the next.
    LocalsState* before = TakeSpare();
    ExpressionValue::Value value;
    const bool switchOnTrue = edge.SwitchValue() && ExpressionValue::TryGetValue(edge.SwitchValue(), value) &&
                              std::holds_alternative<bool>(value) && std::get<bool>(value);
    for (CaseBlock* block : edge.CaseBlocks()) {
        state_->CopyFrom(*before);
        if (block->CaseValue()) {
            // With switch (true) the case values act as conditions and are visited as holding. A
            // value such as 1 is not a bool and gets the plain visit.
            if (switchOnTrue)
                VisitCondition(*block->CaseValue(), 1);
            else
                VisitElement(block->CaseValue());
        }
        TraverseToBlock(*state_, block);
    }
    ReturnSpare(before);
}

void AnalysisVisitor::VisitCFGThrowEdge(ThrowEx&) {
    TraverseToBlock(*state_, exceptionExit_);
}

} // namespace quorvale::php::controlflow::analysis

/*
 * Implements the storage of blocks, the targets of edges and the hand-over of a finished graph
 * from its builder. The search for a first element alternates between the two: an empty block asks
 * its edge, and the edge asks its targets in order. `Visit` sends each block or edge to the
 * visitor method for its type.
 */
#include "types/cfg/ControlFlowGraph.h"

#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/cfg/BuilderVisitor.h"
#include "types/cfg/GraphVisitor.h"

#include <algorithm>

namespace quorvale::php::controlflow {

using namespace syntax::ast;

// Blocks.

void Block::Insert(std::size_t index, Statement* statement) {
    if (size_ == capacity_) {
        const std::size_t capacity = std::max<std::size_t>(4, capacity_ * 2);
        if (arena_) {
            Statement** grown = arena_->AllocateArray<Statement*>(capacity).data();
            std::copy(items_, items_ + size_, grown);
            items_ = grown;
        } else {
            own_.resize(capacity);
            items_ = own_.data();
        }
        capacity_ = capacity;
    }
    // An index past the end appends: with three statements, 7 becomes 3.
    index = std::min(index, size_);
    std::copy_backward(items_ + index, items_ + size_, items_ + size_ + 1);
    items_[index] = statement;
    ++size_;
}

LangElement* Block::GetFirstElement() const {
    std::vector<const Edge*> searched;
    return GetFirstElement(searched);
}

LangElement* Block::GetFirstElement(std::vector<const Edge*>& searched) const {
    if (size_ != 0) {
        for (Statement* statement : Statements())
            if (!NodeCast<PHPDocStmt>(statement) && !NodeCast<EmptyStmt>(statement))
                return statement;
        // A block holding only doc comments or empty statements ends the search here; its edge is
        // followed only when it has no statements at all.
        return nullptr;
    }
    return nextEdge_ ? nextEdge_->GetFirstElement(searched) : nullptr;
}

// Start and exit blocks have no override, so they arrive here as well.
void Block::Visit(GraphVisitor& visitor) {
    visitor.VisitCFGBlock(*this);
}
void CatchBlock::Visit(GraphVisitor& visitor) {
    visitor.VisitCFGCatchBlock(*this);
}
void CaseBlock::Visit(GraphVisitor& visitor) {
    visitor.VisitCFGCaseBlock(*this);
}

// Edges.

LangElement* Edge::GetFirstElement(std::vector<const Edge*>& searched) const {
    // The search marks the edges it passes in its own list (a short one: a
    // run of empty blocks): the graph stays read-only, and a loop of empty
    // blocks ends.
    if (std::find(searched.begin(), searched.end(), this) != searched.end())
        return nullptr;
    // Marked before the descent, or a cycle of empty blocks would recurse without end.
    searched.push_back(this);
    for (std::size_t i = 0, count = TargetCount(); i < count; ++i)
        if (Block* target = TargetAt(i))
            if (LangElement* first = target->GetFirstElement(searched))
                return first;
    return nullptr;
}

// The condition is evaluated before either target runs, so the search stops at it.
LangElement* ConditionalEdge::GetFirstElement(std::vector<const Edge*>&) const {
    return condition_;
}
LangElement* ForeachEnumereeEdge::GetFirstElement(std::vector<const Edge*>&) const {
    return enumeree_;
}

// With two catches and a finally, 0 is the body, 1 and 2 the catches and 3 the finally block. The
// order must match `Targets()`.
Block* TryCatchEdge::TargetAt(std::size_t index) const noexcept {
    if (index == 0)
        return body_;
    if (index <= catches_.size())
        return catches_[index - 1];
    return finally_;
}

Block* SwitchEdge::TargetAt(std::size_t index) const noexcept {
    return cases_[index];
}

std::vector<Block*> TryCatchEdge::Targets() const {
    std::vector<Block*> targets{body_};
    targets.insert(targets.end(), catches_.begin(), catches_.end());
    if (finally_)
        targets.push_back(finally_);
    return targets;
}

LeaveTryEdge::LeaveTryEdge(Block* target, TryCatchEdge* tryScope, int32_t kind)
    : SimpleEdge(target), tryScope_(tryScope), kind_(kind) {
    if (!tryScope)
        throw ArgumentNullException("tryscope");
}

void SimpleEdge::Visit(GraphVisitor& visitor) {
    visitor.VisitCFGSimpleEdge(*this);
}
void ConditionalEdge::Visit(GraphVisitor& visitor) {
    visitor.VisitCFGConditionalEdge(*this);
}
void TryCatchEdge::Visit(GraphVisitor& visitor) {
    visitor.VisitCFGTryCatchEdge(*this);
}
void LeaveTryEdge::Visit(GraphVisitor& visitor) {
    visitor.VisitCFGLeaveTryEdge(*this);
}
void ForeachEnumereeEdge::Visit(GraphVisitor& visitor) {
    visitor.VisitCFGForeachEnumereeEdge(*this);
}
void ForeachMoveNextEdge::Visit(GraphVisitor& visitor) {
    visitor.VisitCFGForeachMoveNextEdge(*this);
}
void SwitchEdge::Visit(GraphVisitor& visitor) {
    visitor.VisitCFGSwitchEdge(*this);
}

// The graph.

ControlFlowGraph::ControlFlowGraph(BuilderVisitor&& builder)
    : arena_(std::move(builder.arena_)), start_(builder.start_), exit_(builder.exit_), exception_(builder.exception_),
      labels_(std::move(builder.labels_)), detached_(std::move(builder.detached_)),
      errors_(std::move(builder.errors_)) {}

// The builder's constructor does the whole walk. Blocks point at the given statements rather than
// copying them, so the syntax tree must outlive the use of the graph.
std::unique_ptr<ControlFlowGraph> ControlFlowGraph::Build(std::span<Statement* const> statements) {
    BuilderVisitor builder(statements);
    return std::make_unique<ControlFlowGraph>(std::move(builder));
}

} // namespace quorvale::php::controlflow

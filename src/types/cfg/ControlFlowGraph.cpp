#include "types/cfg/ControlFlowGraph.h"

#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/cfg/BuilderVisitor.h"
#include "types/cfg/GraphVisitor.h"

namespace quorvale::php::controlflow {

using namespace syntax::ast;

// Blocks.

LangElement* Block::GetFirstElement() const {
    std::unordered_set<const Edge*> searched;
    return GetFirstElement(searched);
}

LangElement* Block::GetFirstElement(std::unordered_set<const Edge*>& searched) const {
    if (!statements_.empty()) {
        for (Statement* statement : statements_)
            if (!NodeCast<PHPDocStmt>(statement) && !NodeCast<EmptyStmt>(statement))
                return statement;
        return nullptr;
    }
    return nextEdge_ ? nextEdge_->GetFirstElement(searched) : nullptr;
}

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

LangElement* Edge::GetFirstElement(std::unordered_set<const Edge*>& searched) const {
    // The search marks the edges it passes in its own set: the graph stays
    // read-only, and a loop of empty blocks ends.
    if (!searched.insert(this).second)
        return nullptr;
    for (Block* target : Targets())
        if (target)
            if (LangElement* first = target->GetFirstElement(searched))
                return first;
    return nullptr;
}

LangElement* ConditionalEdge::GetFirstElement(std::unordered_set<const Edge*>&) const {
    return condition_;
}
LangElement* ForeachEnumereeEdge::GetFirstElement(std::unordered_set<const Edge*>&) const {
    return enumeree_;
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

std::unique_ptr<ControlFlowGraph> ControlFlowGraph::Build(std::span<Statement* const> statements) {
    BuilderVisitor builder(statements);
    return std::make_unique<ControlFlowGraph>(std::move(builder));
}

} // namespace quorvale::php::controlflow

/*
 * Walks a control-flow graph depth first by mutual recursion: a block's statements are visited in
 * order, then its outgoing edge, whose handler follows the targets back into blocks. The walk must
 * start at VisitCFG, which records the exception block that throw expressions continue to. The
 * current block and statement index are kept along the way, so that a handler inside a statement
 * can look at its neighbours. A per-thread depth counter moves long chains of edges onto a large
 * stack.
 */
#include "types/cfg/GraphVisitor.h"

#include "phpdoc/DocCommentExtensions.h"
#include "syntax/LargeStackRunner.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"

#include <atomic>

namespace quorvale::php::controlflow {

using namespace syntax::ast;

namespace {

std::atomic<GraphVisitor::SyntheticStatementTest> syntheticTest{nullptr};

bool IsSynthetic(const Statement* statement) {
    // Read once into a local, so a store from another thread cannot change the pointer between the
    // null test and the call.
    auto test = syntheticTest.load(std::memory_order_acquire);
    return test && statement && test(*statement);
}

// Blocks reached along edges nest the walk one call deeper each; past this
// many on one thread the walk continues on a large stack.
constexpr int32_t EdgesPerThread = 2000;
thread_local int32_t edgeDepth = 0;

} // namespace

void GraphVisitor::SetSyntheticStatementTest(SyntheticStatementTest test) noexcept {
    syntheticTest.store(test, std::memory_order_release);
}

void GraphVisitor::VisitTarget(Block* block) {
    if (!block)
        return;
    if (edgeDepth >= EdgesPerThread) {
        syntax::LargeStackRunner::Run([&] {
            // The counter is thread-local, so it is saved, zeroed and restored inside the lambda,
            // on whichever thread runs it.
            const int32_t saved = edgeDepth;
            edgeDepth = 0;
            block->Visit(*this);
            edgeDepth = saved;
        });
        return;
    }
    ++edgeDepth;
    // A destructor gives the level back even when the visit throws.
    struct Leave {
        ~Leave() { --edgeDepth; }
    } leave;
    block->Visit(*this);
}

void GraphVisitor::VisitCFG(ControlFlowGraph& graph) {
    exceptionBlock_ = graph.Exception();
    VisitTarget(graph.Start());
}

void GraphVisitor::VisitCFGBlockInternal(Block& block) {
    VisitCFGBlockStatements(block);
    if (Edge* edge = block.NextEdge())
        edge->Visit(*this);
}

void GraphVisitor::VisitCFGBlock(Block& block) {
    VisitCFGBlockInternal(block);
}
void GraphVisitor::VisitCFGCatchBlock(CatchBlock& block) {
    VisitCFGBlockInternal(block);
}
void GraphVisitor::VisitCFGCaseBlock(CaseBlock& block) {
    VisitElement(block.CaseValue());
    VisitCFGBlockInternal(block);
}

void GraphVisitor::VisitCFGSimpleEdge(SimpleEdge& edge) {
    VisitTarget(edge.Target());
}
void GraphVisitor::VisitCFGConditionalEdge(ConditionalEdge& edge) {
    VisitElement(edge.Condition());
    VisitTarget(edge.TrueTarget());
    VisitTarget(edge.FalseTarget());
}
void GraphVisitor::VisitCFGTryCatchEdge(TryCatchEdge& edge) {
    VisitTarget(edge.BodyBlock());
    // Catch blocks are entered directly, without VisitTarget, so they add no level to edgeDepth.
    for (CatchBlock* block : edge.CatchBlocks())
        VisitCFGCatchBlock(*block);
    VisitTarget(edge.FinallyBlock());
}
void GraphVisitor::VisitCFGLeaveTryEdge(LeaveTryEdge& edge) {
    VisitTarget(edge.Target());
}
void GraphVisitor::VisitCFGForeachEnumereeEdge(ForeachEnumereeEdge& edge) {
    VisitElement(edge.Enumeree());
    VisitTarget(edge.Target());
}
void GraphVisitor::VisitCFGForeachMoveNextEdge(ForeachMoveNextEdge& edge) {
    VisitTarget(edge.BodyBlock());
    VisitTarget(edge.NextBlock());
}
void GraphVisitor::VisitCFGSwitchEdge(SwitchEdge& edge) {
    VisitElement(edge.SwitchValue());
    for (CaseBlock* block : edge.CaseBlocks())
        VisitCFGCaseBlock(*block);
}
void GraphVisitor::VisitCFGThrowEdge(ThrowEx&) {
    // Null until VisitCFG has run; VisitTarget then does nothing.
    VisitTarget(exceptionBlock_);
}

void GraphVisitor::VisitCFGBlockStatements(Block& block) {
    // The count is read again after each statement: a walker may add some.
    for (std::size_t i = 0; i < block.Statements().size(); ++i) {
        // Set again for each statement, because a throw inside the previous one may have walked
        // other blocks, which leaves currentBlock_ null and the index changed.
        currentBlock_ = &block;
        statementIndex_ = i;
        VisitElement(block.Statements()[i]);
    }
    // The edge's condition or switch value is visited after this, so the neighbour lookups return
    // null there.
    currentBlock_ = nullptr;
}

Statement* GraphVisitor::NextStatement() const {
    if (!currentBlock_)
        return nullptr;
    const auto& statements = currentBlock_->Statements();
    for (std::size_t i = statementIndex_ + 1; i < statements.size(); ++i)
        if (!IsSynthetic(statements[i]))
            return statements[i];
    return nullptr;
}

Statement* GraphVisitor::PreviousStatement() const {
    if (!currentBlock_)
        return nullptr;
    const auto& statements = currentBlock_->Statements();
    // Reads i - 1 and stops at 0, since an unsigned index cannot go below zero. From index 2 with
    // a synthetic statement at 1, it skips 1 and goes on to test 0.
    for (std::size_t i = statementIndex_; i > 0; --i)
        if (!IsSynthetic(statements[i - 1]))
            return statements[i - 1];
    return nullptr;
}

// These empty bodies keep the walk from descending into nested declarations; a walker that needs
// them overrides the method.
void GraphVisitor::VisitTypeDecl(TypeDecl&) {}
void GraphVisitor::VisitNamedTypeDecl(NamedTypeDecl&) {}
void GraphVisitor::VisitAnonymousTypeDecl(AnonymousTypeDecl&) {}
void GraphVisitor::VisitMethodDecl(MethodDecl&) {}
void GraphVisitor::VisitConstDeclList(ConstDeclList&) {}
void GraphVisitor::VisitFunctionDecl(FunctionDecl&) {}
void GraphVisitor::VisitGotoStmt(GotoStmt&) {}
void GraphVisitor::VisitLabelStmt(LabelStmt&) {}

void GraphVisitor::VisitThrowEx(ThrowEx& x) {
    VisitElement(x.Expression());
    VisitCFGThrowEdge(x);
}
void GraphVisitor::VisitExitEx(ExitEx& x) {
    VisitElement(x.Status());
}
void GraphVisitor::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    // A doc comment written above the statement that holds the closure
    // documents the closure.
    if (auto* doc = NodeCast<PHPDocStmt>(PreviousStatement()); doc && doc->PHPDoc())
        doccomments::DocCommentExtensions::SetPHPDoc(&x, doc->PHPDoc());
}

} // namespace quorvale::php::controlflow

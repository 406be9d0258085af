// The base of every walker over a finished control-flow graph: blocks and
// edges by double dispatch, and a tree visitor inside each statement.
#pragma once

#include "syntax/TreeVisitor.h"
#include "types/cfg/ControlFlowGraph.h"

#include <cstdint>

namespace quorvale::php::controlflow {

/// Keeps no visited set: a walker over a graph with loops stops at the
/// blocks it has already handled.
class GraphVisitor : public syntax::TreeVisitor {
public:
    virtual void VisitCFG(ControlFlowGraph& graph);
    virtual void VisitCFGBlockInternal(Block& block);
    virtual void VisitCFGBlock(Block& block);
    virtual void VisitCFGCatchBlock(CatchBlock& block);
    virtual void VisitCFGCaseBlock(CaseBlock& block);
    virtual void VisitCFGSimpleEdge(SimpleEdge& edge);
    virtual void VisitCFGConditionalEdge(ConditionalEdge& edge);
    virtual void VisitCFGTryCatchEdge(TryCatchEdge& edge);
    /// Leaving a try body or a catch block does not pass the finally block
    /// here; walkers that need it override this.
    virtual void VisitCFGLeaveTryEdge(LeaveTryEdge& edge);
    virtual void VisitCFGForeachEnumereeEdge(ForeachEnumereeEdge& edge);
    virtual void VisitCFGForeachMoveNextEdge(ForeachMoveNextEdge& edge);
    virtual void VisitCFGSwitchEdge(SwitchEdge& edge);
    virtual void VisitCFGThrowEdge(syntax::ast::ThrowEx& expression);

    void VisitCFGBlockStatements(Block& block);
    /// The statements after and before the current one in the current block,
    /// skipping the analysis's synthetic statements; null at either end.
    syntax::ast::Statement* NextStatement() const;
    syntax::ast::Statement* PreviousStatement() const;

    /// Whether a statement is one the flow analysis inserted; none are until
    /// the analysis installs its test.
    using SyntheticStatementTest = bool (*)(const syntax::ast::Statement&);
    static void SetSyntheticStatementTest(SyntheticStatementTest test) noexcept;

    // Inside statements.
    void VisitTypeDecl(syntax::ast::TypeDecl& x) override;
    void VisitNamedTypeDecl(syntax::ast::NamedTypeDecl& x) override;
    void VisitAnonymousTypeDecl(syntax::ast::AnonymousTypeDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitConstDeclList(syntax::ast::ConstDeclList& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitGotoStmt(syntax::ast::GotoStmt& x) override;
    void VisitLabelStmt(syntax::ast::LabelStmt& x) override;
    void VisitThrowEx(syntax::ast::ThrowEx& x) override;
    void VisitExitEx(syntax::ast::ExitEx& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;

protected:
    /// Follows a block reached along an edge, on a large stack when the walk is deep.
    void VisitTarget(Block* block);

    Block* currentBlock_ = nullptr;
    Block* exceptionBlock_ = nullptr;
    std::size_t statementIndex_ = 0;
};

} // namespace quorvale::php::controlflow

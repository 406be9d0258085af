// Lowers a statement list into the blocks and edges of a control-flow graph.
#pragma once

#include "syntax/TreeVisitor.h"
#include "types/cfg/ControlFlowGraph.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace quorvale::php::controlflow {

/// Does all its work in the constructor; a `ControlFlowGraph` then takes
/// the result. Expressions are never entered: closures get graphs of their own.
class BuilderVisitor final : public syntax::TreeVisitor {
public:
    explicit BuilderVisitor(std::span<syntax::ast::Statement* const> statements);

    /// The label states, in order of first mention.
    const std::vector<ControlFlowGraph::LabelBlockState>& Labels() const noexcept { return labels_; }

    void VisitGlobalCode(syntax::ast::GlobalCode& x) override;
    void VisitConditionalStmt(syntax::ast::ConditionalStmt& x) override;
    void VisitNamespaceDecl(syntax::ast::NamespaceDecl& x) override;
    void VisitBlockStmt(syntax::ast::BlockStmt& x) override;
    void VisitExpressionStmt(syntax::ast::ExpressionStmt& x) override;
    void VisitEchoStmt(syntax::ast::EchoStmt& x) override;
    void VisitUnsetStmt(syntax::ast::UnsetStmt& x) override;
    void VisitGlobalStmt(syntax::ast::GlobalStmt& x) override;
    void VisitStaticStmt(syntax::ast::StaticStmt& x) override;
    void VisitDeclareStmt(syntax::ast::DeclareStmt& x) override;
    void VisitPHPDocStmt(syntax::ast::PHPDocStmt& x) override;
    void VisitEmptyStmt(syntax::ast::EmptyStmt& x) override;
    void VisitHaltCompiler(syntax::ast::HaltCompiler& x) override;
    void VisitUseStatement(syntax::ast::UseStatement& x) override;
    void VisitGlobalConstDeclList(syntax::ast::GlobalConstDeclList& x) override;
    void VisitNamedTypeDecl(syntax::ast::NamedTypeDecl& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitIfStmt(syntax::ast::IfStmt& x) override;
    void VisitWhileStmt(syntax::ast::WhileStmt& x) override;
    void VisitForStmt(syntax::ast::ForStmt& x) override;
    void VisitForeachStmt(syntax::ast::ForeachStmt& x) override;
    void VisitSwitchStmt(syntax::ast::SwitchStmt& x) override;
    void VisitTryStmt(syntax::ast::TryStmt& x) override;
    void VisitJumpStmt(syntax::ast::JumpStmt& x) override;
    void VisitGotoStmt(syntax::ast::GotoStmt& x) override;
    void VisitLabelStmt(syntax::ast::LabelStmt& x) override;

private:
    friend class ControlFlowGraph;

    struct TryCatchScope {
        TryCatchEdge* Edge;
        int32_t Kind; // 0 the body, 1 a catch block
    };
    struct BreakTargetScope {
        Block* BreakTarget;
        Block* ContinueTarget;
    };

    template <class T, class... Args>
    T* Make(Args&&... args) {
        T* made = arena_->New<T>(std::forward<Args>(args)...);
        if constexpr (std::is_base_of_v<Block, T>)
            made->SetStorage(arena_.get());
        return made;
    }
    Block* NewBlock() { return Make<Block>(); }
    Block* OpenDetached();
    void Close(Block* target) { current_->SetNextEdge(Make<SimpleEdge>(target)); }
    /// To `Exit` or `Exception`: through the innermost open try scope, when there is one.
    void CloseLeaving(Block* target);
    void Add(syntax::ast::Statement& statement) { current_->Add(&statement); }
    void VisitStatements(std::span<syntax::ast::Statement* const> statements);
    /// An expression of a `for` header as a statement of its own.
    void AddExpression(syntax::ast::Expression* expression);
    ControlFlowGraph::LabelBlockState& GetLabelBlock(std::u16string_view name);
    BreakTargetScope GetBreakTarget(int32_t level) const;

    std::unique_ptr<syntax::ast::NodeArena> arena_ = std::make_unique<syntax::ast::NodeArena>();
    Block* start_;
    Block* exit_;
    Block* exception_;
    Block* current_;
    std::vector<ControlFlowGraph::LabelBlockState> labels_;
    std::map<std::u16string, std::size_t, std::less<>> labelIndex_;
    std::vector<TryCatchScope> tryScopes_;
    std::vector<BreakTargetScope> breakScopes_;
    std::vector<Block*> detached_;
    std::vector<analysis::errors::CommonError> errors_;
};

} // namespace quorvale::php::controlflow

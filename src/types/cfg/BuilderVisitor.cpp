/*
 * Walks a statement list once and turns it into blocks joined by edges, with `current_` as the
 * block that receives the next statement. Straight-line statements are appended to it; a branch,
 * loop or try closes it with an edge, fills the blocks behind that edge and leaves `current_` at
 * the block where control comes together again. Jumps find their targets on the stack of break
 * scopes or in the label table, and exits from the routine consult the stack of try scopes. Both
 * stacks must be pushed and popped in step with the nesting of the statements.
 */
#include "types/cfg/BuilderVisitor.h"

#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/cfg/AttachedDocBlockTag.h"
#include "types/errors/Err.h"

namespace quorvale::php::controlflow {

using namespace syntax::ast;
using analysis::errors::CommonError;
using analysis::errors::Err;

// The three fixed blocks must exist before the walk, since jumps inside the statements refer to
// them. The last `Close` covers falling off the end: whatever block is current then, even a
// detached one after a final `return`, leads to `exit_`. Neither `exit_` nor `exception_` gets an
// edge of its own.
BuilderVisitor::BuilderVisitor(std::span<Statement* const> statements) {
    start_ = Make<StartBlock>();
    exit_ = Make<ExitBlock>();
    exception_ = Make<ExitBlock>();
    current_ = start_;
    VisitStatements(statements);
    Close(exit_);
}

// Gives the code after a jump a block that the jump does not lead to. Without a new block, later
// statements would land before the jump's edge, and the next `Close` would overwrite that edge.
Block* BuilderVisitor::OpenDetached() {
    current_ = NewBlock();
    detached_.push_back(current_);
    return current_;
}

// Only the innermost try scope is put on the edge, while the target stays the final one. A
// `return` in a catch block thus gets an edge to `exit_` with that try's edge and kind 1.
void BuilderVisitor::CloseLeaving(Block* target) {
    if (tryScopes_.empty())
        Close(target);
    else
        current_->SetNextEdge(Make<LeaveTryEdge>(target, tryScopes_.back().Edge, tryScopes_.back().Kind));
}

void BuilderVisitor::VisitStatements(std::span<Statement* const> statements) {
    for (Statement* statement : statements)
        VisitElement(statement);
}

// Blocks hold statements only, so the bare expression is wrapped in a new one from the graph's
// arena, with the expression's own span.
void BuilderVisitor::AddExpression(Expression* expression) {
    if (expression)
        current_->Add(Make<ExpressionStmt>(expression->Span(), expression));
}

// Statements that are not lowered.

void BuilderVisitor::VisitGlobalCode(GlobalCode&) {
    throw InvalidOperationException("global code is built from its statements");
}
void BuilderVisitor::VisitConditionalStmt(ConditionalStmt&) {
    throw InvalidOperationException("an if branch is built with its if statement");
}
void BuilderVisitor::VisitNamespaceDecl(NamespaceDecl& x) {
    if (x.Body())
        VisitStatements(x.Body()->Statements());
}
void BuilderVisitor::VisitBlockStmt(BlockStmt& x) {
    VisitStatements(x.Statements());
}
void BuilderVisitor::VisitExpressionStmt(ExpressionStmt& x) {
    Add(x);
    Expression* expression = x.Expression();
    if (NodeCast<ThrowEx>(expression) || NodeCast<ExitEx>(expression)) {
        CloseLeaving(exception_);
        OpenDetached();
    }
}
void BuilderVisitor::VisitEchoStmt(EchoStmt& x) {
    Add(x);
}
void BuilderVisitor::VisitUnsetStmt(UnsetStmt& x) {
    Add(x);
}
void BuilderVisitor::VisitGlobalStmt(GlobalStmt& x) {
    Add(x);
}
void BuilderVisitor::VisitStaticStmt(StaticStmt& x) {
    Add(x);
}
void BuilderVisitor::VisitDeclareStmt(DeclareStmt& x) {
    Add(x);
}
void BuilderVisitor::VisitPHPDocStmt(PHPDocStmt& x) {
    if (!AttachedDocBlockTag::Has(x.PHPDoc()))
        Add(x);
}
void BuilderVisitor::VisitEmptyStmt(EmptyStmt& x) {
    Add(x);
}
void BuilderVisitor::VisitHaltCompiler(HaltCompiler& x) {
    Add(x);
}
void BuilderVisitor::VisitUseStatement(UseStatement&) {}
void BuilderVisitor::VisitGlobalConstDeclList(GlobalConstDeclList&) {}
// Only a conditional declaration takes effect when control reaches it, so only that one becomes a
// statement of the graph; the same goes for functions below.
void BuilderVisitor::VisitNamedTypeDecl(NamedTypeDecl& x) {
    if (x.IsConditional())
        Add(x);
}
void BuilderVisitor::VisitFunctionDecl(FunctionDecl& x) {
    if (x.IsConditional())
        Add(x);
}

// Branches and loops.

void BuilderVisitor::VisitIfStmt(IfStmt& x) {
    Block* end = NewBlock();
    for (ConditionalStmt* branch = x.Conditions(); branch; branch = branch->Next()) {
        if (!branch->Condition()) {
            // The else branch, in the previous branch's false block.
            if (branch->Statement())
                VisitElement(branch->Statement());
            Close(end);
            current_ = end;
            return;
        }
        Block* falseTarget = branch->Next() ? NewBlock() : end;
        Block* body = NewBlock();
        current_->SetNextEdge(Make<ConditionalEdge>(body, falseTarget, branch->Condition()));
        current_ = body;
        if (branch->Statement())
            VisitElement(branch->Statement());
        // Closes the block in which the body ended, which need not be `body` itself: nested
        // statements move `current_`.
        Close(end);
        current_ = falseTarget;
    }
    current_ = end;
}

void BuilderVisitor::VisitWhileStmt(WhileStmt& x) {
    if (x.LoopKind() == WhileStmt::Type::While) {
        Block* end = NewBlock();
        // The condition needs a block apart from the code before the loop, or the back edge would
        // run that code again on each pass.
        Block* condition = NewBlock();
        Block* body = NewBlock();
        breakScopes_.push_back({end, condition});
        Close(condition);
        current_ = condition;
        current_->SetNextEdge(Make<ConditionalEdge>(body, end, x.Condition()));
        current_ = body;
        VisitElement(x.Body());
        Close(condition);
        breakScopes_.pop_back();
        current_ = end;
        return;
    }
    // PHP tests the condition after every pass, also after a `continue`: the
    // condition has a block of its own, and it is the continue target.
    Block* end = NewBlock();
    Block* body = NewBlock();
    Block* condition = NewBlock();
    breakScopes_.push_back({end, condition});
    Close(body);
    current_ = body;
    VisitElement(x.Body());
    Close(condition);
    current_ = condition;
    current_->SetNextEdge(Make<ConditionalEdge>(body, end, x.Condition()));
    breakScopes_.pop_back();
    current_ = end;
}

void BuilderVisitor::VisitForStmt(ForStmt& x) {
    Block* end = NewBlock();
    // The initializers go into the block before the loop, so the back edge to `head` does not
    // repeat them.
    for (Expression* initializer : x.Initializers())
        AddExpression(initializer);
    Block* action = x.Steps().empty() ? nullptr : NewBlock();
    Block* head;
    if (!x.Conditions().empty()) {
        head = NewBlock();
        Block* body = NewBlock();
        // A `continue` must still run the steps, so it goes to `action` when there are any and
        // straight to `head` otherwise.
        breakScopes_.push_back({end, action ? action : head});
        Close(head);
        current_ = head;
        auto conditions = x.Conditions();
        // In `for (; $a, $b; )` both are evaluated on each pass but only the last decides: `$a`
        // becomes a statement in `head`, `$b` the condition of the edge.
        for (std::size_t i = 0; i + 1 < conditions.size(); ++i)
            AddExpression(conditions[i]);
        current_->SetNextEdge(Make<ConditionalEdge>(body, end, conditions.back()));
        current_ = body;
    } else {
        // Without a condition `head` is also the first block of the body, and nothing in the
        // header leads to `end`.
        head = NewBlock();
        breakScopes_.push_back({end, action ? action : head});
        Close(head);
        current_ = head;
        // Only a `break` leaves a loop without condition.
        detached_.push_back(end);
    }
    VisitElement(x.Body());
    if (action) {
        Close(action);
        current_ = action;
        for (Expression* step : x.Steps())
            AddExpression(step);
    }
    Close(head);
    breakScopes_.pop_back();
    current_ = end;
}

void BuilderVisitor::VisitForeachStmt(ForeachStmt& x) {
    Block* end = NewBlock();
    Block* moveNext = NewBlock();
    Block* body = NewBlock();
    // The enumeree sits on the edge into the loop and is evaluated once. Each pass, and each
    // `continue`, comes back to `moveNext`, whose edge either assigns the key and value targets
    // and enters the body or leaves for `end`.
    auto* enumeree = Make<ForeachEnumereeEdge>(moveNext, x.Enumeree());
    current_->SetNextEdge(enumeree);
    breakScopes_.push_back({end, moveNext});
    moveNext->SetNextEdge(Make<ForeachMoveNextEdge>(body, end, enumeree, x.KeyTarget(), x.ValueTarget()));
    current_ = body;
    VisitElement(x.Body());
    Close(moveNext);
    breakScopes_.pop_back();
    current_ = end;
}

void BuilderVisitor::VisitSwitchStmt(SwitchStmt& x) {
    auto items = x.Cases();
    if (items.empty())
        return;
    Block* end = NewBlock();
    std::vector<CaseBlock*> cases;
    bool hasDefault = false;
    for (SwitchItem* item : items) {
        auto* withValue = NodeCast<CaseItem>(item);
        hasDefault |= withValue == nullptr;
        cases.push_back(Make<CaseBlock>(withValue ? withValue->CaseValue() : nullptr));
    }
    // Without a default, no case matching falls to the end.
    if (!hasDefault)
        cases.push_back(Make<CaseBlock>(nullptr));
    current_->SetNextEdge(Make<SwitchEdge>(x.SwitchValue(), cases));
    // PHP treats `continue` in a switch like `break`, and the switch counts as one level, so both
    // targets are `end`.
    breakScopes_.push_back({end, end});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        current_ = cases[i];
        if (i < items.size())
            VisitStatements(items[i]->Statements());
        // Falls through to the next case. After a `break` this closes only the detached block that
        // follows it.
        Close(i + 1 < cases.size() ? static_cast<Block*>(cases[i + 1]) : end);
    }
    breakScopes_.pop_back();
    current_ = end;
}

void BuilderVisitor::VisitTryStmt(TryStmt& x) {
    Block* end = NewBlock();
    Block* body = NewBlock();
    std::vector<CatchBlock*> catches;
    for (CatchItem* item : x.Catches()) {
        DirectVarUse* variable = item->Variable();
        catches.push_back(
            Make<CatchBlock>(item->TargetType(), variable ? variable->Variable().View() : u"", variable != nullptr));
    }
    Block* finallyBlock = x.FinallyItem() ? NewBlock() : nullptr;
    auto* edge = Make<TryCatchEdge>(body, catches, finallyBlock);
    current_->SetNextEdge(edge);

    // The scope opens after the entering edge is set and covers the body as kind 0, so that a
    // `return` or `throw` inside it leaves through this try.
    tryScopes_.push_back({edge, 0});
    current_ = body;
    VisitElement(x.Body());
    current_->SetNextEdge(Make<LeaveTryEdge>(end, edge, 0));
    auto items = x.Catches();
    for (std::size_t i = 0; i < catches.size(); ++i) {
        // Nested tries have popped their own scopes by now, so the back entry is still this one;
        // it only changes its kind.
        tryScopes_.back() = {edge, 1};
        current_ = catches[i];
        VisitElement(items[i]->Body());
        current_->SetNextEdge(Make<LeaveTryEdge>(end, edge, 1));
    }
    // The scope ends before the finally body is built: an exit from there goes through the next
    // outer try, if there is one.
    tryScopes_.pop_back();
    if (finallyBlock) {
        current_ = finallyBlock;
        VisitElement(x.FinallyItem()->Body());
        current_->SetNextEdge(Make<LeaveTryEdge>(end, edge, 2));
    }
    current_ = end;
}

// Jumps.

BuilderVisitor::BreakTargetScope BuilderVisitor::GetBreakTarget(int32_t level) const {
    if (level <= 0)
        level = 1;
    if (static_cast<std::size_t>(level) > breakScopes_.size())
        return {nullptr, nullptr};
    return breakScopes_[breakScopes_.size() - static_cast<std::size_t>(level)];
}

void BuilderVisitor::VisitJumpStmt(JumpStmt& x) {
    Add(x);
    switch (x.Type()) {
    case JumpStmt::Types::Return:
        CloseLeaving(exit_);
        break;
    case JumpStmt::Types::Break:
    case JumpStmt::Types::Continue: {
        int32_t level = 1;
        if (auto* literal = NodeCast<LongIntLiteral>(x.Expression()))
            level = static_cast<int32_t>(std::clamp<int64_t>(literal->Value(), 1, INT32_MAX));
        const BreakTargetScope scope = GetBreakTarget(level);
        Block* target = x.Type() == JumpStmt::Types::Break ? scope.BreakTarget : scope.ContinueTarget;
        if (target) {
            Close(target);
        } else {
            // With no scope to leave, the block still gets an edge, and the error is kept for the
            // graph.
            Close(exception_);
            CommonError error(Err::BreakWrongContext(), x.Span());
            error.SetText(u"return;");
            errors_.push_back(std::move(error));
        }
        break;
    }
    default:
        throw InvalidOperationException("unknown jump kind");
    }
    OpenDetached();
}

// The first mention, by goto or by label, creates the block, which lets a goto precede its label.
// The index map stores positions because `labels_` may reallocate; for the same reason the
// returned reference holds only until the next new name.
ControlFlowGraph::LabelBlockState& BuilderVisitor::GetLabelBlock(std::u16string_view name) {
    auto found = labelIndex_.find(name);
    if (found != labelIndex_.end())
        return labels_[found->second];
    labelIndex_.emplace(std::u16string(name), labels_.size());
    ControlFlowGraph::LabelBlockState state;
    state.Name = std::u16string(name);
    state.LabelBlock = NewBlock();
    labels_.push_back(std::move(state));
    return labels_.back();
}

void BuilderVisitor::VisitGotoStmt(GotoStmt& x) {
    Add(x);
    ControlFlowGraph::LabelBlockState& label = GetLabelBlock(x.LabelName());
    label.Flags |= ControlFlowGraph::LabelBlockState::Used;
    label.LastGotoSpan = x.Span();
    Close(label.LabelBlock);
    OpenDetached();
}

void BuilderVisitor::VisitLabelStmt(LabelStmt& x) {
    ControlFlowGraph::LabelBlockState& label = GetLabelBlock(x.Name());
    if (label.Flags & ControlFlowGraph::LabelBlockState::Defined)
        label.Flags |= ControlFlowGraph::LabelBlockState::Redefined;
    label.Flags |= ControlFlowGraph::LabelBlockState::Defined;
    label.LastLabelSpan = x.Span();
    // Code before the label falls into its block, and the label statement is added after the
    // switch, so that gotos pass it too.
    Close(label.LabelBlock);
    current_ = label.LabelBlock;
    Add(x);
}

} // namespace quorvale::php::controlflow

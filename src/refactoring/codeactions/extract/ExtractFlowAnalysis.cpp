#include "refactoring/codeactions/extract/ExtractFlowAnalysis.h"

#include "syntax/SyntaxFacts.h"
#include "syntax/VariableName.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/ObjectPool.h"

namespace quorvale::php::refactoring::codeactions::extract {

using namespace syntax::ast;
using controlflow::Block;

// Names.

bool OrderedNameSet::Add(std::u16string_view name) {
    auto [it, added] = index_.emplace(name);
    if (added)
        names_.push_back(*it);
    return added;
}

void OrderedNameSet::RemoveUnless(const std::function<bool(std::u16string_view)>& keep) {
    std::vector<std::u16string> kept;
    for (std::u16string& name : names_)
        if (keep(name))
            kept.push_back(std::move(name));
        else
            index_.erase(name);
    names_ = std::move(kept);
}

void OrderedNameSet::Clear() noexcept {
    names_.clear();
    index_.clear();
}

namespace {

syntax::ObjectPool<OrderedNameSet>& SetPool() {
    static syntax::ImmortalPool<OrderedNameSet> pool([] { return std::make_unique<OrderedNameSet>(); },
                                                     syntax::PoolSizeForProcessors(),
                                                     [](OrderedNameSet& set) { set.Clear(); });
    return pool.Get();
}

} // namespace

// The second walk: the whole routine, recording only what runs after the
// moved code. A path is before the moved code until it walks an element of
// the moved range, inside it until it walks or enters an element outside the
// range, and after it from then on; the state belongs to the path. Blocks are
// walked again after the moved code, which follows loops back to code that
// stands before it in the text. The range, not the last element alone, marks
// the way out: an `if` or a loop is lowered into blocks and never visited as
// one element.
class ExtractFlowAnalysis::DataOutAnalysis final : public ExtractFlowAnalysis {
public:
    DataOutAnalysis(LangElement* cut, syntax::Span range, ByRefTest byRef)
        : ExtractFlowAnalysis(std::move(byRef)), range_(range) {
        if (!cut)
            throw ArgumentNullException("cut");
    }

    void VisitElement(LangElement* element) override {
        Passing(element);
        ExtractFlowAnalysis::VisitElement(element);
    }
    void Passing(const LangElement* element) override {
        if (element && state_ != After) {
            const syntax::Span span = element->Span();
            if (span.IsValid()) {
                if (Inside(span))
                    state_ = Inside_;
                else if (state_ == Inside_)
                    state_ = After;
            }
        }
    }
    void VisitCFGBlockInternal(Block& block) override {
        const int32_t saved = state_;
        if (state_ == Inside_) {
            LangElement* first = block.GetFirstElement();
            if (!first || (first->Span().IsValid() && !Inside(first->Span())))
                state_ = After;
        }
        ExtractFlowAnalysis::VisitCFGBlockInternal(block);
        state_ = saved;
    }

    void Run(std::span<Statement* const> statements) { Walk(statements); }

protected:
    bool TryEnterBlock(Block& block) override {
        const int32_t level = state_ + 1;
        if (marks_.GetFlagsFromTag(block) >= level)
            return false;
        marks_.SetFlags(block, level);
        return true;
    }
    bool Recording() const noexcept override { return state_ == After; }

private:
    enum : int32_t { Before = 0, Inside_ = 1, After = 2 };
    bool Inside(syntax::Span span) const noexcept {
        return span.Start() >= range_.Start() && span.End() <= range_.End();
    }

    syntax::Span range_;
    int32_t state_ = Before;
};

ExtractFlowAnalysis::ExtractFlowAnalysis(ByRefTest byRef)
    : inputs_(SetPool().Allocate()), outputs_(SetPool().Allocate()), locals_(SetPool().Allocate()),
      definite_(SetPool().Allocate()), byRef_(std::move(byRef)) {}

ExtractFlowAnalysis::~ExtractFlowAnalysis() {
    Dispose();
}

void ExtractFlowAnalysis::Dispose() {
    SetPool().Free(std::move(inputs_));
    SetPool().Free(std::move(outputs_));
    SetPool().Free(std::move(locals_));
    SetPool().Free(std::move(definite_));
}

std::unique_ptr<ExtractFlowAnalysis> ExtractFlowAnalysis::Build(std::span<LangElement* const> elements,
                                                                LangElement* routine, ByRefTest byRef) {
    std::unique_ptr<ExtractFlowAnalysis> analysis(new ExtractFlowAnalysis(byRef));
    analysis->moved_.assign(elements.begin(), elements.end());
    std::vector<Statement*> statements;
    std::unique_ptr<ExpressionStmt> holder;
    if (elements.size() == 1 && elements[0] && elements[0]->AsExpression()) {
        holder = std::make_unique<ExpressionStmt>(syntax::Span::Invalid(), elements[0]->AsExpression());
        statements.push_back(holder.get());
    } else {
        for (LangElement* element : elements)
            if (Statement* statement = element ? element->AsStatement() : nullptr)
                statements.push_back(statement);
    }
    analysis->Walk(statements);
    analysis->AnalyzeDataOut(elements, routine);
    return analysis;
}

std::vector<Statement*> ExtractFlowAnalysis::BodyStatements(LangElement* routine,
                                                            std::vector<std::unique_ptr<Statement>>& scratch) {
    auto ofBody = [&](LangElement* body) -> std::vector<Statement*> {
        if (!body)
            return {};
        if (auto* block = NodeCast<BlockStmt>(body))
            return {block->Statements().begin(), block->Statements().end()};
        if (Expression* expression = body->AsExpression()) {
            scratch.push_back(std::make_unique<ExpressionStmt>(syntax::Span::Invalid(), expression));
            return {scratch.back().get()};
        }
        if (Statement* statement = body->AsStatement())
            return {statement};
        return {};
    };
    if (auto* global = NodeCast<GlobalCode>(routine))
        return {global->Statements().begin(), global->Statements().end()};
    if (auto* function = NodeCast<FunctionDecl>(routine))
        return ofBody(function->Body());
    if (auto* method = NodeCast<MethodDecl>(routine))
        return ofBody(method->Body());
    if (auto* hook = NodeCast<PropertyHookDecl>(routine))
        return ofBody(hook->Body());
    if (auto* lambda = dynamic_cast<LambdaFunctionExpr*>(routine))
        return ofBody(lambda->Body());
    return {};
}

void ExtractFlowAnalysis::Walk(std::span<Statement* const> statements) {
    auto graph = controlflow::ControlFlowGraph::Build(statements);
    // The second walk enters a block at most three times: before, inside and
    // after the moved code.
    marks_ = controlflow::FlagsTag<int32_t>::Allocate(*graph, 2);
    VisitCFG(*graph);
}

void ExtractFlowAnalysis::AnalyzeDataOut(std::span<LangElement* const> elements, LangElement* routine) {
    if (elements.empty() || !routine) {
        outputs_->Clear();
        return;
    }
    const syntax::Span range = syntax::Span::FromBounds(syntax::SyntaxFacts::EntireSpan(elements.front()).Start(),
                                                        syntax::SyntaxFacts::EntireSpan(elements.back()).End());
    DataOutAnalysis after(elements.back(), range, byRef_);
    std::vector<std::unique_ptr<Statement>> scratch;
    const std::vector<Statement*> body = BodyStatements(routine, scratch);
    after.Run(body);
    const OrderedNameSet& readAfter = *after.inputs_;
    outputs_->RemoveUnless([&](std::u16string_view name) { return readAfter.Contains(name); });
}

// Recording.

bool ExtractFlowAnalysis::Shadowed(std::u16string_view name) const {
    for (const auto& scope : arrowScopes_)
        if (scope.count(std::u16string(name)))
            return true;
    return false;
}

void ExtractFlowAnalysis::Read(std::u16string_view name) {
    if (!Recording() || Shadowed(name))
        return;
    if (locals_->Contains(name) || outputs_->Contains(name))
        return;
    inputs_->Add(name);
}

void ExtractFlowAnalysis::Write(std::u16string_view name, const LangElement* at) {
    if (!Recording())
        return;
    // What an arrow function assigns stays in the arrow function.
    if (!arrowScopes_.empty()) {
        arrowScopes_.back().emplace(name);
        return;
    }
    outputs_->Add(name);
    if (at && !moved_.empty() && WrittenOnEveryPath(at))
        definite_->Add(name);
}

bool ExtractFlowAnalysis::WrittenOnEveryPath(const LangElement* at) const {
    for (const LangElement* written = at; at; at = at->ContainingElement()) {
        if (at != written && (NodeCast<IfStmt>(at) || NodeCast<WhileStmt>(at) || NodeCast<ForStmt>(at) || NodeCast<ForeachStmt>(at) ||
            NodeCast<SwitchStmt>(at) || NodeCast<TryStmt>(at) || NodeCast<ConditionalEx>(at) ||
            NodeCast<MatchEx>(at) || dynamic_cast<const LambdaFunctionExpr*>(at)))
            return false;
        if (const Expression* expression = dynamic_cast<const Expression*>(at); expression && at != written) {
            const Operations operation = expression->Operation();
            if (operation == Operations::And || operation == Operations::Or || operation == Operations::Coalesce ||
                operation == Operations::AssignCoalesce)
                return false;
        }
        for (const LangElement* element : moved_)
            if (element == at)
                return true;
    }
    return false;
}

bool ExtractFlowAnalysis::PlainName(const LangElement* element, std::u16string_view& name) {
    const auto* use = dynamic_cast<const DirectVarUse*>(element);
    if (!use || use->IsMemberOf())
        return false;
    name = use->Variable().View();
    return name != u"this" && !syntax::VariableName::IsAutoGlobalVariableName(name);
}

void ExtractFlowAnalysis::VisitWriteTarget(Expression* target, bool compound, bool inList) {
    if (!target)
        return;
    std::u16string_view name;
    if (PlainName(target, name)) {
        Passing(target);
        if (compound)
            Read(name);
        Write(name, target);
        return;
    }
    // A nested list may be written like an array; inside a list it is a list.
    if (auto* list = NodeCast<ArrayEx>(target); list && (inList || !(list->ArrayFlags() & ArrayEx::IsArray))) {
        for (const ArrayItem& item : list->Items()) {
            if (item.IsEmpty())
                continue;
            VisitElement(item.Index());
            VisitWriteTarget(item.Value(), false, true);
        }
        return;
    }
    if (auto* item = dynamic_cast<ItemUse*>(target)) {
        // Writing an element changes the array the variable holds: the old
        // array is read and the new one written.
        VisitElement(item->Index());
        VisitWriteTarget(item->Array(), true);
        return;
    }
    VisitElement(target);
}

// Graph walk.

bool ExtractFlowAnalysis::TryEnterBlock(Block& block) {
    if (marks_.GetFlagsFromTag(block) != 0)
        return false;
    marks_.SetFlags(block, 1);
    return true;
}

void ExtractFlowAnalysis::VisitCFGBlockInternal(Block& block) {
    if (TryEnterBlock(block))
        GraphVisitor::VisitCFGBlockInternal(block);
}

void ExtractFlowAnalysis::VisitCFGCatchBlock(controlflow::CatchBlock& block) {
    if (const std::u16string* name = block.VariableName())
        Write(*name);
    VisitCFGBlockInternal(block);
}

void ExtractFlowAnalysis::VisitCFGForeachMoveNextEdge(controlflow::ForeachMoveNextEdge& edge) {
    // Each pass assigns the key and the value; after the loop they hold the
    // last ones, which the code after it may read.
    if (ForeachVar* key = edge.KeyVariable())
        VisitWriteTarget(key->Target(), false);
    if (ForeachVar* value = edge.ValueVariable())
        VisitWriteTarget(value->Target(), false);
    VisitTarget(edge.BodyBlock());
    VisitTarget(edge.NextBlock());
}

// Tree walk.

void ExtractFlowAnalysis::VisitStaticVarDecl(StaticVarDecl& x) {
    if (Recording())
        locals_->Add(x.Name().View());
    VisitElement(x.Initializer());
}

void ExtractFlowAnalysis::VisitGlobalStmt(GlobalStmt& x) {
    for (SimpleVarUse* variable : x.VarList()) {
        std::u16string_view name;
        if (PlainName(variable, name)) {
            if (Recording())
                locals_->Add(name);
        } else {
            VisitElement(variable);
        }
    }
}

void ExtractFlowAnalysis::VisitValueAssignEx(ValueAssignEx& x) {
    if (x.Operation() == Operations::AssignValue) {
        VisitElement(x.RValue());
        VisitWriteTarget(x.Target(), false);
        return;
    }
    // A compound assignment reads the old value first.
    std::u16string_view name;
    if (PlainName(x.Target(), name)) {
        Read(name);
        VisitElement(x.RValue());
        Write(name, x.Target());
        return;
    }
    VisitElement(x.RValue());
    VisitWriteTarget(x.Target(), true);
}

void ExtractFlowAnalysis::VisitRefAssignEx(RefAssignEx& x) {
    // `$a = &$b` binds both names to one value: a later write through `$a`
    // changes `$b`, so `$b` is read and written.
    Expression* value = x.RValue();
    std::u16string_view name;
    if (PlainName(value, name) || dynamic_cast<ItemUse*>(value))
        VisitWriteTarget(value, true);
    else
        VisitElement(value);
    VisitWriteTarget(x.Target(), false);
}

void ExtractFlowAnalysis::VisitIncDecEx(IncDecEx& x) {
    VisitWriteTarget(x.Variable(), true);
}

void ExtractFlowAnalysis::VisitUnsetStmt(UnsetStmt& x) {
    for (Expression* variable : x.VarList()) {
        if (auto* item = dynamic_cast<ItemUse*>(variable))
            VisitWriteTarget(item, true);
        else
            VisitElement(variable);
    }
}

void ExtractFlowAnalysis::VisitDirectVarUse(DirectVarUse& x) {
    if (Expression* object = x.IsMemberOf()) {
        VisitElement(object);
        return;
    }
    std::u16string_view name;
    if (PlainName(&x, name))
        Read(name);
}

void ExtractFlowAnalysis::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    if (auto* arrow = dynamic_cast<ArrowFunctionExpr*>(&x)) {
        // An arrow function sees the surrounding variables by value; its
        // parameters and what it assigns are its own.
        std::unordered_set<std::u16string> own;
        for (FormalParam* parameter : x.Signature().Parameters)
            if (parameter)
                own.emplace(parameter->Name().View());
        arrowScopes_.push_back(std::move(own));
        VisitElement(arrow->Result());
        arrowScopes_.pop_back();
        return;
    }
    for (FormalParam* variable : x.UseVariables()) {
        if (!variable)
            continue;
        const std::u16string_view name = variable->Name().View();
        Passing(variable);
        Read(name);
        if (variable->PassedByRef())
            Write(name);
    }
}

void ExtractFlowAnalysis::VisitYieldEx(YieldEx& x) {
    yieldFlag_ = true;
    VisitElement(x.YieldKey());
    VisitElement(x.YieldValue());
}

void ExtractFlowAnalysis::VisitYieldFromEx(YieldFromEx& x) {
    yieldFlag_ = true;
    VisitElement(x.YieldValue());
}

void ExtractFlowAnalysis::VisitJumpStmt(JumpStmt& x) {
    if (x.Type() == JumpStmt::Types::Return && x.Expression())
        returnFlag_ = true;
    VisitElement(x.Expression());
}

void ExtractFlowAnalysis::VisitArguments(const LangElement& call, std::span<const ActualParam> arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        Expression* expression = arguments[i].Expression();
        std::u16string_view name;
        const bool variable = PlainName(expression, name) || dynamic_cast<ItemUse*>(expression);
        if (variable && !arguments[i].IsSpread() && (!byRef_ || byRef_(call, static_cast<int32_t>(i)))) {
            VisitWriteTarget(expression, true);
        } else {
            ActualParam copy = arguments[i];
            VisitActualParam(copy);
        }
    }
}

void ExtractFlowAnalysis::VisitFunctionCall(FunctionCall& x) {
    VisitVarLikeConstructUse(x);
    VisitArguments(x, x.CallSignature().Parameters());
}

void ExtractFlowAnalysis::VisitNewEx(NewEx& x) {
    VisitElement(x.ClassNameRef());
    VisitArguments(x, x.CallSignature().Parameters());
}

} // namespace quorvale::php::refactoring::codeactions::extract

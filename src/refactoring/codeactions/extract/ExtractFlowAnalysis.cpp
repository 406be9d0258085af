#include "refactoring/codeactions/extract/ExtractFlowAnalysis.h"

#include "syntax/SyntaxFacts.h"
#include "syntax/VariableName.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/ObjectPool.h"

#include <algorithm>
#include <optional>

namespace quorvale::php::refactoring::codeactions::extract {

using namespace syntax::ast;
using controlflow::Block;

// Names.

std::size_t OrderedNameSet::Find(std::u16string_view name) const noexcept {
    if (slots_.empty())
        return None;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = std::hash<std::u16string_view>()(name) & mask;; at = (at + 1) & mask) {
        const uint32_t slot = slots_[at];
        if (slot == 0)
            return None;
        if (names_[slot - 1] == name)
            return slot - 1;
    }
}

void OrderedNameSet::Index(std::size_t position) noexcept {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = std::hash<std::u16string_view>()(names_[position]) & mask;
    while (slots_[at] != 0)
        at = (at + 1) & mask;
    slots_[at] = static_cast<uint32_t>(position + 1);
}

void OrderedNameSet::Reindex(std::size_t slots) {
    slots_.assign(slots, 0);
    for (std::size_t i = 0; i < size_; ++i)
        Index(i);
}

bool OrderedNameSet::Add(std::u16string_view name) {
    if (Find(name) != None)
        return false;
    if ((size_ + 1) * 2 > slots_.size())
        Reindex(std::max<std::size_t>(16, slots_.size() * 2));
    if (size_ == names_.size())
        names_.emplace_back(name);
    else
        names_[size_].assign(name);
    Index(size_++);
    return true;
}

void OrderedNameSet::RemoveUnless(const std::function<bool(std::u16string_view)>& keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size_; ++i)
        if (keep(names_[i])) {
            if (i != kept)
                names_[kept].swap(names_[i]);
            ++kept;
        }
    size_ = kept;
    Reindex(slots_.size());
}

void OrderedNameSet::Clear() noexcept {
    size_ = 0;
    std::fill(slots_.begin(), slots_.end(), 0);
}

void ExtractFlowAnalysis::NameLevels::Push() {
    if (Levels.size() == Depth)
        Levels.emplace_back();
    Levels[Depth++].clear();
}

bool ExtractFlowAnalysis::NameLevels::Contains(std::u16string_view name) const {
    for (std::size_t level = 0; level < Depth; ++level)
        if (LevelContains(level, name))
            return true;
    return false;
}

bool ExtractFlowAnalysis::NameLevels::LevelContains(std::size_t level, std::u16string_view name) const {
    const auto& names = Levels[level];
    return std::find(names.begin(), names.end(), name) != names.end();
}

namespace {

/// Of the analysis's private scratch type, which only its members can name.
template <class TScratch>
syntax::ObjectPool<TScratch>& ScratchPool() {
    static syntax::ImmortalPool<TScratch> pool([] { return std::make_unique<TScratch>(); },
                                               syntax::PoolSizeForProcessors(),
                                               [](TScratch& scratch) {
                                                   scratch.Regions.Depth = 0;
                                                   scratch.ArrowScopes.Depth = 0;
                                                   scratch.Searched.clear();
                                               });
    return pool.Get();
}

syntax::ObjectPool<OrderedNameSet>& SetPool() {
    static syntax::ImmortalPool<OrderedNameSet> pool([] { return std::make_unique<OrderedNameSet>(); },
                                                     syntax::PoolSizeForProcessors(),
                                                     [](OrderedNameSet& set) { set.Clear(); });
    return pool.Get();
}

} // namespace

std::unique_ptr<ExtractFlowAnalysis::Scratch> ExtractFlowAnalysis::TakeScratch() {
    return ScratchPool<Scratch>().Allocate();
}

void ExtractFlowAnalysis::GiveBack(std::unique_ptr<Scratch> scratch) {
    ScratchPool<Scratch>().Free(std::move(scratch));
}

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
    DataOutAnalysis(LangElement* cut, syntax::Span range, const OrderedNameSet& movedInputs, ByRefTest byRef)
        : ExtractFlowAnalysis(std::move(byRef)), range_(range), movedInputs_(movedInputs) {
        if (!cut)
            throw ArgumentNullException("cut");
    }

    void VisitElement(LangElement* element) override {
        Passing(element);
        ExtractFlowAnalysis::VisitElement(element);
    }
    void Passing(const LangElement* element) override {
        if (!element)
            return;
        if (const syntax::Span span = element->Span(); span.IsValid())
            inRange_ = Inside(span);
        if (state_ != After) {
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
            std::vector<const controlflow::Edge*>& searched = scratch_->Searched;
            searched.clear();
            LangElement* first = block.GetFirstElement(searched);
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
    /// The moved code run again (a loop's next pass) is a call of the new
    /// function: it reads only the function's inputs.
    bool Counts(std::u16string_view name) const override { return !inRange_ || movedInputs_.Contains(name); }

private:
    enum : int32_t { Before = 0, Inside_ = 1, After = 2 };
    bool Inside(syntax::Span span) const noexcept {
        return span.Start() >= range_.Start() && span.End() <= range_.End();
    }

    syntax::Span range_;
    const OrderedNameSet& movedInputs_;
    int32_t state_ = Before;
    bool inRange_ = false;
};

ExtractFlowAnalysis::ExtractFlowAnalysis(ByRefTest byRef)
    : inputs_(SetPool().Allocate()), outputs_(SetPool().Allocate()), locals_(SetPool().Allocate()),
      scratch_(TakeScratch()), regions_(scratch_->Regions), arrowScopes_(scratch_->ArrowScopes),
      byRef_(std::move(byRef)) {
    regions_.Push();
}

bool ExtractFlowAnalysis::MayLeaveUnwritten(std::u16string_view output) const {
    return !regions_.LevelContains(0, output);
}

ExtractFlowAnalysis::~ExtractFlowAnalysis() {
    Dispose();
    GiveBack(std::move(scratch_));
}

void ExtractFlowAnalysis::Dispose() {
    SetPool().Free(std::move(inputs_));
    SetPool().Free(std::move(outputs_));
    SetPool().Free(std::move(locals_));
}

std::unique_ptr<ExtractFlowAnalysis> ExtractFlowAnalysis::Build(std::span<LangElement* const> elements,
                                                                LangElement* routine, ByRefTest byRef) {
    std::unique_ptr<ExtractFlowAnalysis> analysis(new ExtractFlowAnalysis(byRef));
    // The moved code is walked in source order with its regions: a read
    // before any write that covers it on every path is an input, whichever
    // branch a walk of the graph would have taken first.
    analysis->firstWalk_ = true;
    for (LangElement* element : elements)
        analysis->VisitElement(element);
    analysis->firstWalk_ = false;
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
    DataOutAnalysis after(elements.back(), range, *inputs_, byRef_);
    std::vector<std::unique_ptr<Statement>> scratch;
    const std::vector<Statement*> body = BodyStatements(routine, scratch);
    after.Run(body);
    const OrderedNameSet& readAfter = *after.inputs_;
    outputs_->RemoveUnless([&](std::u16string_view name) { return readAfter.Contains(name); });
}

// Recording.

bool ExtractFlowAnalysis::Shadowed(std::u16string_view name) const {
    return arrowScopes_.Contains(name);
}

void ExtractFlowAnalysis::Read(std::u16string_view name) {
    if (!Recording() || Shadowed(name) || locals_->Contains(name) || !Counts(name))
        return;
    // A write kills a later read only where it happens on every path to that
    // read: in the read's own region or one around it.
    if (firstWalk_ && regions_.Contains(name))
        return;
    inputs_->Add(name);
}

void ExtractFlowAnalysis::Write(std::u16string_view name) {
    if (!Recording())
        return;
    // What an arrow function assigns stays in the arrow function.
    if (!arrowScopes_.Empty()) {
        if (!arrowScopes_.LevelContains(arrowScopes_.Depth - 1, name))
            arrowScopes_.Top().push_back(name);
        return;
    }
    outputs_->Add(name);
    if (firstWalk_ && !regions_.LevelContains(regions_.Depth - 1, name))
        regions_.Top().push_back(name);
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
        Write(name);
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

// Tree walk of the moved code, with a region for every part that may not run.

struct ExtractFlowAnalysis::Region {
    explicit Region(ExtractFlowAnalysis& analysis) : Analysis(analysis) { analysis.regions_.Push(); }
    ~Region() { Analysis.regions_.Pop(); }
    ExtractFlowAnalysis& Analysis;
};

void ExtractFlowAnalysis::VisitIfStmt(IfStmt& x) {
    ConditionalStmt* first = x.Conditions();
    if (!first)
        return;
    VisitElement(first->Condition());
    {
        Region branch(*this);
        VisitElement(first->Statement());
    }
    for (ConditionalStmt* branch = first->Next(); branch; branch = branch->Next()) {
        Region region(*this);
        VisitElement(branch->Condition());
        VisitElement(branch->Statement());
    }
}

void ExtractFlowAnalysis::VisitWhileStmt(WhileStmt& x) {
    if (x.LoopKind() == WhileStmt::Type::While)
        VisitElement(x.Condition());
    Region body(*this);
    VisitElement(x.Body());
    if (x.LoopKind() != WhileStmt::Type::While)
        VisitElement(x.Condition());
}

void ExtractFlowAnalysis::VisitForStmt(ForStmt& x) {
    VisitList(x.Initializers());
    auto conditions = x.Conditions();
    if (!conditions.empty())
        VisitElement(conditions.front());
    Region body(*this);
    for (std::size_t i = 1; i < conditions.size(); ++i)
        VisitElement(conditions[i]);
    VisitElement(x.Body());
    VisitList(x.Steps());
}

void ExtractFlowAnalysis::VisitForeachStmt(ForeachStmt& x) {
    VisitElement(x.Enumeree());
    Region body(*this);
    if (ForeachVar* key = x.KeyTarget())
        VisitWriteTarget(key->Target(), false);
    if (ForeachVar* value = x.ValueTarget())
        VisitWriteTarget(value->Target(), false);
    VisitElement(x.Body());
}

void ExtractFlowAnalysis::VisitSwitchStmt(SwitchStmt& x) {
    VisitElement(x.SwitchValue());
    for (SwitchItem* item : x.Cases()) {
        Region region(*this);
        VisitElement(item);
    }
}

void ExtractFlowAnalysis::VisitTryStmt(TryStmt& x) {
    {
        Region body(*this);
        VisitElement(x.Body());
    }
    for (CatchItem* item : x.Catches()) {
        Region region(*this);
        if (item && item->Variable())
            VisitWriteTarget(item->Variable(), false);
        if (item)
            VisitElement(item->Body());
    }
    Region finally(*this);
    VisitElement(x.FinallyItem());
}

void ExtractFlowAnalysis::VisitConditionalEx(ConditionalEx& x) {
    VisitElement(x.Condition());
    {
        Region whenTrue(*this);
        VisitElement(x.WhenTrue());
    }
    Region whenFalse(*this);
    VisitElement(x.WhenFalse());
}

void ExtractFlowAnalysis::VisitBinaryEx(BinaryEx& x) {
    const Operations operation = x.Operation();
    if (operation != Operations::And && operation != Operations::Or && operation != Operations::Coalesce) {
        GraphVisitor::VisitBinaryEx(x);
        return;
    }
    VisitElement(x.Left());
    Region right(*this);
    VisitElement(x.Right());
}

void ExtractFlowAnalysis::VisitMatchEx(MatchEx& x) {
    VisitElement(x.Subject());
    for (MatchArm* arm : x.Arms()) {
        Region region(*this);
        VisitElement(arm);
    }
}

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
        // `??=` assigns only when the old value is null.
        std::optional<Region> maybe;
        if (x.Operation() == Operations::AssignCoalesce)
            maybe.emplace(*this);
        VisitElement(x.RValue());
        Write(name);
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
        arrowScopes_.Push();
        for (FormalParam* parameter : x.Signature().Parameters)
            if (parameter)
                arrowScopes_.Top().push_back(parameter->Name().View());
        VisitElement(arrow->Result());
        arrowScopes_.Pop();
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

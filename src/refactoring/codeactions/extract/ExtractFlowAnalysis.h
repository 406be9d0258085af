// What a run of statements, or one expression, reads before it writes, what
// it writes that the code after it reads, and whether it returns a value or
// yields: the parameters, outputs and call form of an extracted function.
#pragma once

#include "syntax/ast/CallSignature.h"
#include "types/cfg/FlagsTag.h"
#include "types/cfg/GraphVisitor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
class Expression;
class FunctionCall;
class NewEx;
class ArrayEx;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::refactoring::codeactions::extract {

/// Variable names (without "$") in the order they were first added, with a
/// hash index; the parameter list follows that order.
class OrderedNameSet {
public:
    /// Whether the name was new.
    bool Add(std::u16string_view name);
    bool Contains(std::u16string_view name) const { return index_.find(name) != index_.end(); }
    const std::vector<std::u16string>& Names() const noexcept { return names_; }
    std::size_t Size() const noexcept { return names_.size(); }
    bool Empty() const noexcept { return names_.empty(); }
    /// Keeps, in order, the names `keep` answers yes for.
    void RemoveUnless(const std::function<bool(std::u16string_view)>& keep);
    void Clear() noexcept;

private:
    // Looked up by view: a lookup makes no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view name) const noexcept {
            return std::hash<std::u16string_view>()(name);
        }
    };
    std::vector<std::u16string> names_;
    std::unordered_set<std::u16string, NameHash, std::equal_to<>> index_;
};

class ExtractFlowAnalysis : public controlflow::GraphVisitor {
public:
    /// Whether the argument at `index` of a call may be taken by reference;
    /// a callee the test cannot resolve answers yes.
    using ByRefTest = std::function<bool(const syntax::ast::LangElement& call, int32_t index)>;

    /// `elements`: statements, or exactly one expression, in source order;
    /// `routine`: the function, method, closure, arrow function, property hook
    /// or global code whose body holds them. A null routine leaves the output
    /// set empty. A null `byRef` treats every argument as by reference.
    static std::unique_ptr<ExtractFlowAnalysis> Build(std::span<syntax::ast::LangElement* const> elements,
                                                      syntax::ast::LangElement* routine, ByRefTest byRef = nullptr);

    ~ExtractFlowAnalysis() override;
    ExtractFlowAnalysis(const ExtractFlowAnalysis&) = delete;
    ExtractFlowAnalysis& operator=(const ExtractFlowAnalysis&) = delete;

    const OrderedNameSet& Inputs() const noexcept { return *inputs_; }
    const OrderedNameSet& Outputs() const noexcept { return *outputs_; }
    const OrderedNameSet& Locals() const noexcept { return *locals_; }
    /// The outputs the moved code may leave unwritten (in a branch, a loop
    /// that may not run, a closure): their value has to come in as well.
    bool MayLeaveUnwritten(std::u16string_view output) const;
    /// A `return` with a value occurs in the moved code (not in a nested function).
    bool HasReturn() const noexcept { return returnFlag_; }
    /// A `yield` or `yield from` occurs in the moved code.
    bool HasYield() const noexcept { return yieldFlag_; }
    /// Gives the sets back to the pool; they must not be read afterwards.
    void Dispose();

    /// The statements a routine's body consists of (one made for an arrow
    /// function's result is kept in `scratch`); empty for an unknown element.
    static std::vector<syntax::ast::Statement*>
    BodyStatements(syntax::ast::LangElement* routine, std::vector<std::unique_ptr<syntax::ast::Statement>>& scratch);

    // Graph walk.
    void VisitCFGBlockInternal(controlflow::Block& block) override;
    void VisitCFGCatchBlock(controlflow::CatchBlock& block) override;
    void VisitCFGForeachMoveNextEdge(controlflow::ForeachMoveNextEdge& edge) override;

    // Tree walk.
    void VisitIfStmt(syntax::ast::IfStmt& x) override;
    void VisitWhileStmt(syntax::ast::WhileStmt& x) override;
    void VisitForStmt(syntax::ast::ForStmt& x) override;
    void VisitForeachStmt(syntax::ast::ForeachStmt& x) override;
    void VisitSwitchStmt(syntax::ast::SwitchStmt& x) override;
    void VisitTryStmt(syntax::ast::TryStmt& x) override;
    void VisitConditionalEx(syntax::ast::ConditionalEx& x) override;
    void VisitBinaryEx(syntax::ast::BinaryEx& x) override;
    void VisitMatchEx(syntax::ast::MatchEx& x) override;
    void VisitStaticVarDecl(syntax::ast::StaticVarDecl& x) override;
    void VisitGlobalStmt(syntax::ast::GlobalStmt& x) override;
    void VisitValueAssignEx(syntax::ast::ValueAssignEx& x) override;
    void VisitRefAssignEx(syntax::ast::RefAssignEx& x) override;
    void VisitIncDecEx(syntax::ast::IncDecEx& x) override;
    void VisitUnsetStmt(syntax::ast::UnsetStmt& x) override;
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitYieldEx(syntax::ast::YieldEx& x) override;
    void VisitYieldFromEx(syntax::ast::YieldFromEx& x) override;
    void VisitJumpStmt(syntax::ast::JumpStmt& x) override;
    void VisitFunctionCall(syntax::ast::FunctionCall& x) override;
    void VisitNewEx(syntax::ast::NewEx& x) override;

protected:
    explicit ExtractFlowAnalysis(ByRefTest byRef);

    /// Admits a block not yet walked (mark 0) and marks it.
    virtual bool TryEnterBlock(controlflow::Block& block);
    /// Reads and writes are recorded; the second walk records only after the cut.
    virtual bool Recording() const noexcept { return true; }
    /// Whether a read of the name is recorded where the walk stands.
    virtual bool Counts(std::u16string_view) const { return true; }
    /// The walk passes an element it records without visiting it.
    virtual void Passing(const syntax::ast::LangElement*) {}

    /// Records a read: an input unless the name is local or already written.
    void Read(std::u16string_view name);
    void Write(std::u16string_view name);
    /// A plain variable's name, when the element is one that counts (not
    /// `$this`, not an auto-global, not a member access); else empty.
    static bool PlainName(const syntax::ast::LangElement* element, std::u16string_view& name);
    /// A target written as a whole (`compound` false) or changed in place:
    /// a plain variable, a destructuring list, or an item of a variable.
    void VisitWriteTarget(syntax::ast::Expression* target, bool compound, bool inList = false);
    void VisitArguments(const syntax::ast::LangElement& call, std::span<const syntax::ast::ActualParam> arguments);

    controlflow::FlagsTag<int32_t> marks_;

private:
    void Walk(std::span<syntax::ast::Statement* const> statements);
    void AnalyzeDataOut(std::span<syntax::ast::LangElement* const> elements, syntax::ast::LangElement* routine);
    bool Shadowed(std::u16string_view name) const;

    class DataOutAnalysis;

    struct Region;
    /// Lists of names by nesting level, the levels above `Depth` kept for
    /// reuse: entering a level allocates nothing once a walk has been that
    /// deep. The names view the syntax tree (or the graph, for a caught
    /// variable), which outlives the walk; a list is short, so lookups scan.
    struct NameLevels {
        std::vector<std::vector<std::u16string_view>> Levels;
        std::size_t Depth = 0;
        void Push();
        void Pop() noexcept { --Depth; }
        std::vector<std::u16string_view>& Top() { return Levels[Depth - 1]; }
        bool Empty() const noexcept { return Depth == 0; }
        bool Contains(std::u16string_view name) const;
        bool LevelContains(std::size_t level, std::u16string_view name) const;
    };
    std::unique_ptr<OrderedNameSet> inputs_, outputs_, locals_;
    /// What the moved code writes, per region that runs as a whole; the
    /// first is the moved code's own, written on every path through it.
    NameLevels regions_;
    bool firstWalk_ = false;
    /// The names local to the arrow functions being walked, innermost last:
    /// their parameters and what their bodies assign.
    NameLevels arrowScopes_;
    ByRefTest byRef_;
    bool returnFlag_ = false;
    bool yieldFlag_ = false;
};

} // namespace quorvale::php::refactoring::codeactions::extract

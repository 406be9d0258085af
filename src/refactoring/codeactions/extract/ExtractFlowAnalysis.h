// What a run of statements, or one expression, reads before it writes, what
// it writes that the code after it reads, and whether it returns a value or
// yields: the parameters, outputs and call form of an extracted function.
#pragma once

#include "syntax/ast/CallSignature.h"
#include "types/cfg/FlagsTag.h"
#include "types/cfg/GraphVisitor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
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
/// hash index; the parameter list follows that order. Emptied, a set keeps
/// its memory: a pooled set that once held as many names of that length
/// adds names without allocating.
class OrderedNameSet {
public:
    /// Whether the name was new.
    bool Add(std::u16string_view name);
    bool Contains(std::u16string_view name) const noexcept { return Find(name) != None; }
    std::span<const std::u16string> Names() const noexcept { return {names_.data(), size_}; }
    std::size_t Size() const noexcept { return size_; }
    bool Empty() const noexcept { return size_ == 0; }
    /// Keeps, in order, the names `keep` answers yes for.
    void RemoveUnless(const std::function<bool(std::u16string_view)>& keep);
    void Clear() noexcept;

private:
    static constexpr std::size_t None = SIZE_MAX;
    std::size_t Find(std::u16string_view name) const noexcept;
    /// Enters the name at `position` into the index, which has room.
    void Index(std::size_t position) noexcept;
    void Reindex(std::size_t slots);

    /// The first `size_` strings are the names; the ones after them are
    /// kept for their memory.
    std::vector<std::u16string> names_;
    std::size_t size_ = 0;
    /// Open addressing over a power of two, at most half full: a name's
    /// position plus one, 0 for a free slot.
    std::vector<uint32_t> slots_;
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
    /// The levels and the list a walk searches blocks with, taken from a pool
    /// with the memory earlier walks gave them.
    struct Scratch {
        NameLevels Regions, ArrowScopes;
        std::vector<const controlflow::Edge*> Searched;
    };
    static std::unique_ptr<Scratch> TakeScratch();
    static void GiveBack(std::unique_ptr<Scratch> scratch);

    std::unique_ptr<OrderedNameSet> inputs_, outputs_, locals_;
    std::unique_ptr<Scratch> scratch_;
    /// What the moved code writes, per region that runs as a whole; the
    /// first is the moved code's own, written on every path through it.
    /// Only the first walk keeps them.
    NameLevels& regions_;
    bool firstWalk_ = false;
    /// The names local to the arrow functions being walked, innermost last:
    /// their parameters and what their bodies assign.
    NameLevels& arrowScopes_;
    ByRefTest byRef_;
    bool returnFlag_ = false;
    bool yieldFlag_ = false;
};

} // namespace quorvale::php::refactoring::codeactions::extract

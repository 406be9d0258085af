// The expression layer of the flow analysis: a type mask (and, where known, a
// value) for every expression of a routine, variables kept current through
// assignments, and the narrowing each branch of a condition allows.
#pragma once

#include "flow/AnalysisVisitor.h"
#include "types/ExpressionValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::doccomments {
class DocBlock;
}

namespace quorvale::php::controlflow::analysis {

/// Types what needs no declarations. Everything that needs the project's
/// declarations (constants, calls, `new`, members) goes through the virtual
/// hooks below, which answer mixed here; a subclass that knows the
/// declarations overrides them.
class ExpressionAnalysisVisitor : public AnalysisVisitor {
public:
    using TypeRefMask = nodes::typeref::TypeRefMask;

    explicit ExpressionAnalysisVisitor(LocalsTable& table, std::stop_token stop = {});

    /// Nested array types below this depth are cut to the plain array type.
    static constexpr int32_t MaxArrayDepth = 2;

    /// Visits `expression` as used by `access` and gives its mask (mixed for
    /// null). The check bit of the access in force is carried into the new one.
    TypeRefMask VisitWithAccess(syntax::ast::Expression* expression, Access access);
    TypeRefMask VisitRead(syntax::ast::Expression* expression) { return VisitWithAccess(expression, Access{}); }

    // Hooks: what the declarations decide. Each gets the expression already
    // visited where it says so and gives the expression's mask.
    /// A global constant other than null, true and false.
    virtual TypeRefMask HandleGlobalConstant(syntax::ast::GlobalConstUse& x);
    /// `A::B`; the class part is visited.
    virtual TypeRefMask HandleClassConstant(syntax::ast::DirectClassConstUse& x);
    /// `__LINE__` and the other magic constants.
    virtual TypeRefMask HandlePseudoConstUse(syntax::ast::PseudoConstUse& x);
    /// `X::class`; the type part is visited.
    virtual TypeRefMask HandlePseudoClassConstUse(syntax::ast::PseudoClassConstUse& x);
    /// A function, method or static method call whose object or class part
    /// is visited; `branch` is the condition outcome when it is one (0 none).
    /// The default visits the arguments and answers mixed, or the `Closure`
    /// class for `f(...)`.
    virtual TypeRefMask HandleFunctionCall(syntax::ast::FunctionCall& x, int32_t branch, Access access);
    /// `$f()`, `A::$f()`: the parts are visited.
    virtual TypeRefMask HandleIndirectFunctionCall(syntax::ast::FunctionCall& x);
    /// The return type of a closure met in the body.
    virtual TypeRefMask HandleLambdaReturnType(syntax::ast::LambdaFunctionExpr& x);
    /// `new`; the default visits the class reference and the arguments and
    /// answers the objects the class reference stands for.
    virtual TypeRefMask HandleNewEx(syntax::ast::NewEx& x);
    /// A property use `$o->p` whose object mask is `objectMask`, read or
    /// written as `CurrentAccess()` says (a write gives the written type).
    virtual TypeRefMask HandleFieldUse(syntax::ast::Expression& x, TypeRefMask objectMask);
    /// A static property `A::$p`, read or written; the class part is visited.
    virtual TypeRefMask HandleStaticFieldUse(syntax::ast::DirectStFldUse& x);
    /// The index of an item use `$a[index]` (may be null for `$a[]`).
    virtual void HandleArrayIndex(syntax::ast::Expression* index);
    /// Whether an arm of a `match` counts in its result.
    virtual bool HandleMatchArm(syntax::ast::MatchArm& arm);
    /// What `instanceof` tells of the subject on the true branch.
    virtual TypeRefMask MergeInstanceOfToTrue(TypeRefMask subject, TypeRefMask classMask);
    /// The type `global $name` imports.
    virtual TypeRefMask HandleGlobalVar(std::u16string_view name);
    /// `clone` of an operand of `objectMask`: its object types, mixed when
    /// it has none.
    virtual TypeRefMask HandleClone(TypeRefMask objectMask);
    /// The element type of an array item read (not written).
    virtual TypeRefMask HandleArrayItemUse(syntax::ast::ItemUse& x, TypeRefMask containerMask, Access access);
    /// The value of an array literal's item; the index and value are visited.
    virtual TypeRefMask HandleArrayItem(const syntax::ast::ArrayItem& item);
    /// `$a[] = v` and its kind: the new type of the local `name` whose mask is
    /// `current` when an element of `element` is written into it.
    virtual TypeRefMask HandleLocalVarEnsureArray(std::u16string_view name, TypeRefMask current, TypeRefMask element);
    /// The type a doc comment on the assignment (or its statement) gives the
    /// assigned `target`; false (the default) lets the value's type stand.
    virtual bool TryGetTypeFromDocBlock(syntax::ast::Expression& target, TypeRefMask& mask);
    /// `+`: numbers, or the union of arrays; `x` is the `+` or `+=`
    /// expression when there is one.
    virtual TypeRefMask HandlePlusOperator(TypeRefMask left, TypeRefMask right,
                                           const syntax::ast::Expression* x = nullptr);

    /// After a binary operation other than `&&`, `||` and `??` got its
    /// mask; nothing by default.
    virtual void HandleBinaryResolved(syntax::ast::BinaryEx& /*x*/) {}

    TypeRefMask GetBitOperationType(TypeRefMask left, TypeRefMask right);
    TypeRefMask GetNumberOperationType(TypeRefMask left, TypeRefMask right);
    /// The new type of a target of `operation` (an assignment operation) from
    /// its current mask and the assigned one.
    TypeRefMask GetAssignmentOperationType(syntax::ast::Operations operation, TypeRefMask current, TypeRefMask assigned,
                                           const syntax::ast::Expression* x = nullptr);
    /// The mask of a string literal: string, plus int or float when the text
    /// reads as a number (leading and trailing white space and a sign allowed).
    TypeRefMask StringLiteralType(std::u16string_view text);
    /// Whether PHP reads `text` as an integer (1) or a float (2) string; 0 when not numeric.
    static int32_t NumericStringKind(std::u16string_view text) noexcept;

    /// A key that is equal for expressions that read the same place
    /// (`$a['k']`, `$o->p`); empty for other expressions.
    static std::u16string ExpressionKey(const syntax::ast::Expression* expression);
    /// The local a plain variable use (`$x`, not `$o->x`) names; none for
    /// any other expression.
    static std::optional<std::u16string_view> PlainLocalName(const syntax::ast::Expression* expression);

    // Tree visits.
    void VisitElement(syntax::ast::LangElement* element) override;
    void VisitLongIntLiteral(syntax::ast::LongIntLiteral& x) override;
    void VisitDoubleLiteral(syntax::ast::DoubleLiteral& x) override;
    void VisitStringLiteral(syntax::ast::StringLiteral& x) override;
    void VisitBinaryStringLiteral(syntax::ast::BinaryStringLiteral& x) override;
    void VisitBoolLiteral(syntax::ast::BoolLiteral& x) override;
    void VisitNullLiteral(syntax::ast::NullLiteral& x) override;
    void VisitGlobalConstUse(syntax::ast::GlobalConstUse& x) override;
    void VisitDirectClassConstUse(syntax::ast::DirectClassConstUse& x) override;
    void VisitIndirectClassConstUse(syntax::ast::IndirectClassConstUse& x) override;
    void VisitPseudoClassConstUse(syntax::ast::PseudoClassConstUse& x) override;
    void VisitPseudoConstUse(syntax::ast::PseudoConstUse& x) override;
    void VisitBinaryEx(syntax::ast::BinaryEx& x) override;
    void VisitUnaryEx(syntax::ast::UnaryEx& x) override;
    void VisitEvalEx(syntax::ast::EvalEx& x) override;
    void VisitExitEx(syntax::ast::ExitEx& x) override;
    void VisitShellEx(syntax::ast::ShellEx& x) override;
    void VisitConcatEx(syntax::ast::ConcatEx& x) override;
    void VisitEncapsedExpression(syntax::ast::EncapsedExpression& x) override;
    void VisitIncludingEx(syntax::ast::IncludingEx& x) override;
    void VisitNewEx(syntax::ast::NewEx& x) override;
    void VisitInstanceOfEx(syntax::ast::InstanceOfEx& x) override;
    void VisitIssetEx(syntax::ast::IssetEx& x) override;
    void VisitEmptyEx(syntax::ast::EmptyEx& x) override;
    void VisitConditionalEx(syntax::ast::ConditionalEx& x) override;
    void VisitMatchEx(syntax::ast::MatchEx& x) override;
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override;
    void VisitIndirectVarUse(syntax::ast::IndirectVarUse& x) override;
    void VisitDirectStFldUse(syntax::ast::DirectStFldUse& x) override;
    void VisitIndirectStFldUse(syntax::ast::IndirectStFldUse& x) override;
    void VisitItemUse(syntax::ast::ItemUse& x) override;
    void VisitArrayEx(syntax::ast::ArrayEx& x) override;
    void VisitListEx(syntax::ast::ArrayEx& x) override;
    void VisitValueAssignEx(syntax::ast::ValueAssignEx& x) override;
    void VisitRefAssignEx(syntax::ast::RefAssignEx& x) override;
    void VisitIncDecEx(syntax::ast::IncDecEx& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
    void VisitIndirectFcnCall(syntax::ast::IndirectFcnCall& x) override;
    void VisitDirectStMtdCall(syntax::ast::DirectStMtdCall& x) override;
    void VisitIndirectStMtdCall(syntax::ast::IndirectStMtdCall& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitYieldEx(syntax::ast::YieldEx& x) override;
    void VisitYieldFromEx(syntax::ast::YieldFromEx& x) override;
    void VisitThrowEx(syntax::ast::ThrowEx& x) override;
    void VisitJumpStmt(syntax::ast::JumpStmt& x) override;
    void VisitUnsetStmt(syntax::ast::UnsetStmt& x) override;
    void VisitGlobalStmt(syntax::ast::GlobalStmt& x) override;
    void VisitStaticVarDecl(syntax::ast::StaticVarDecl& x) override;
    void VisitPHPDocStmt(syntax::ast::PHPDocStmt& x) override;
    void VisitExpressionStmt(syntax::ast::ExpressionStmt& x) override;

protected:
    /// Narrows the state to what holds when `condition` is true (1) or false
    /// (-1); 0 only types it. Whether the condition narrowed anything.
    bool VisitCondition(syntax::ast::Expression& condition, int32_t branch) override;
    nodes::typeref::TypeRefMask HandleForeachEnumeree(ForeachMoveNextEdge& edge) override;
    /// The type of the values a `foreach` over `subject` gives: an array's
    /// elements; any type for an object, which iterates as it likes.
    virtual nodes::typeref::TypeRefMask ForeachElementType(nodes::typeref::TypeRefMask subject);

    /// The access the expression being visited was asked for.
    const Access& CurrentAccess() const noexcept { return access_; }
    /// The condition outcome the expression being visited was asked for (0 none).
    int32_t CurrentBranch() const noexcept { return branch_; }
    /// Stores the mask on the expression.
    static void SetMask(syntax::ast::Expression& x, TypeRefMask mask);

private:
    /// A copy of the current state, from the visitor's own pool.
    LocalsState* BorrowState();
    void GiveBack(LocalsState* state);
    TypeRefMask VisitConditionMask(syntax::ast::Expression* expression, int32_t branch);
    TypeRefMask HandleLocalVarUse(std::u16string_view name, Access access);
    /// Marks the local at the root of a tested item or property chain set.
    void MarkChainRootSet(const syntax::ast::Expression* place);
    void HandleAssignment(syntax::ast::Expression* target, TypeRefMask mask, const ExpressionValue::Value* value);
    void VisitAssignment(syntax::ast::AssignEx& x, syntax::ast::Operations operation);
    void ResolveBinary(syntax::ast::BinaryEx& x, int32_t branch);
    void VisitBinaryTree(syntax::ast::BinaryEx& root, int32_t branch);
    void VisitShortCircuit(syntax::ast::BinaryEx& x, int32_t branch);
    void UpdateComparisonState(syntax::ast::BinaryEx& x, int32_t branch);
    void NarrowInstanceOf(syntax::ast::InstanceOfEx& x, TypeRefMask classMask, int32_t branch);
    TypeRefMask VisitCallChain(syntax::ast::DirectFcnCall& x);
    TypeRefMask LambdaType(syntax::ast::LambdaFunctionExpr& x);
    TypeRefMask ClosureType();
    TypeRefMask ArrayOf(TypeRefMask element);
    /// The own type of the trait the routine lies in; void outside a trait.
    TypeRefMask TraitType();
    /// `@var T $name` in a doc comment inside the body types `$name` at once,
    /// unless it is the local `assigned` the statement assigns.
    void ApplyVarTags(const doccomments::DocBlock* block, std::optional<std::u16string_view> assigned);

    Access access_;
    int32_t branch_ = 0;
    // What the next `VisitElement` hands to the expression it visits.
    Access pending_;
    int32_t pendingBranch_ = 0;
    bool armed_ = false;
    // The array literal a destructuring assignment takes its items from.
    const syntax::ast::ArrayEx* listSource_ = nullptr;
    std::vector<LocalsState*> freeStates_;
    int32_t arrayDepth_ = 0;
    std::vector<std::pair<syntax::ast::BinaryEx*, int32_t>> binaryStack_;
    std::vector<syntax::ast::DirectFcnCall*> callStack_;
    std::vector<syntax::ast::Expression*> chainOperands_;
};

} // namespace quorvale::php::controlflow::analysis

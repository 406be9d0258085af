/*
 * Walks a PHP syntax tree depth first by double dispatch: `VisitElement` hands the visitor to the
 * element's `VisitMe`, and the operation reached that way passes the node's children back to
 * `VisitElement`. Operations for general kinds, such as `VisitTypeDecl` and `VisitFunctionCall`,
 * hold the visits that more specific kinds share and forward to, so overriding the general one
 * also catches the specific ones. Absent children are passed on as null, because `VisitElement`
 * drops them. The only state is a nesting count per thread, which decides when the walk moves to a
 * new thread.
 */
#include "syntax/TreeVisitor.h"

#include "syntax/LargeStackRunner.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"

#include <typeinfo>

namespace quorvale::php::syntax {

using namespace ast;

namespace {
/// Nested `VisitElement` calls on this thread; past the budget the walk moves
/// to a fresh large-stack thread, whose own count starts again at zero.
thread_local int visitDepth = 0;
// The budget counts nested elements, not bytes: with 500 calls open on a thread the count is 500,
// so the next nested call is the first to change threads.
constexpr int DepthPerThread = 500;

// Ties one count to one open call. The destructor takes it back on return and also when a visit
// throws, so the count cannot drift upward on a thread that outlives the walk.
struct DepthScope {
    DepthScope() noexcept { ++visitDepth; }
    ~DepthScope() { --visitDepth; }
};
} // namespace

void TreeVisitor::VisitElement(LangElement* element) {
    if (!element)
        return;
    if (visitDepth >= DepthPerThread) {
        // The lambda borrows `element` and the visitor from this call, so this frame must stay
        // alive until the lambda has finished.
        LargeStackRunner::Run([&] {
            // Counted inside the lambda so that the new thread's own `visitDepth` goes from 0 to
            // 1; a scope outside it would raise the count of the waiting thread instead.
            DepthScope scope;
            element->VisitMe(*this);
        });
        return;
    }
    DepthScope scope;
    element->VisitMe(*this);
}

void TreeVisitor::Visit(ITreeNode* node) {
    if (!node)
        return;
    // Elements go through `VisitElement` so that overrides see them and the depth is counted; a
    // node of another kind is dispatched directly, without either.
    if (auto* element = dynamic_cast<LangElement*>(node))
        VisitElement(element);
    else
        node->VisitMe(*this);
}

void TreeVisitor::VisitList(std::span<const ActualParam> parameters) {
    for (const ActualParam& parameter : parameters) {
        // The span holds const values while `VisitActualParam` takes a mutable reference, so each
        // call gets a local copy. What an override stores in the parameter itself is gone when the
        // iteration ends.
        ActualParam copy = parameter;
        VisitActualParam(copy);
    }
}

void TreeVisitor::VisitAttributes(LangElement& element) {
    for (AttributeGroup* group : AstExtensions::GetAttributes(element))
        if (group)
            VisitElement(group);
}

// The block comes from a helper lookup, and an element without one adds nothing. If a block of
// another class is not a `LangElement`, the cast gives null and `VisitElement` ignores it.
void TreeVisitor::VisitDocBlock(LangElement& element) {
    php::ast::docblock::IDocBlock* block = PHPDocBlockHelper::GetPHPDoc(&element);
    if (!block)
        return;
    // The block is nearly always the syntax model's own (a final class), which
    // needs no cross-cast.
    if (typeid(*block) == typeid(PHPDocBlock))
        VisitElement(static_cast<PHPDocBlock*>(block));
    else
        VisitElement(dynamic_cast<LangElement*>(block));
}

void TreeVisitor::VisitGlobalCode(GlobalCode& x) {
    VisitList(x.Statements());
}
void TreeVisitor::VisitHaltCompiler(HaltCompiler&) {}
void TreeVisitor::VisitTryStmt(TryStmt& x) {
    VisitElement(x.Body());
    VisitList(x.Catches());
    VisitElement(x.FinallyItem());
}
void TreeVisitor::VisitNamespaceDecl(NamespaceDecl& x) {
    VisitElement(x.Body());
}
void TreeVisitor::VisitGlobalConstDeclList(GlobalConstDeclList& x) {
    VisitDocBlock(x);
    VisitList(x.Constants());
}
void TreeVisitor::VisitGlobalConstantDecl(GlobalConstantDecl& x) {
    VisitElement(x.Initializer());
}
void TreeVisitor::VisitTraitAdaptationBlock(TraitAdaptationBlock& x) {
    VisitList(x.Adaptations());
}
void TreeVisitor::VisitBlockStmt(BlockStmt& x) {
    VisitList(x.Statements());
}
void TreeVisitor::VisitExpressionStmt(ExpressionStmt& x) {
    VisitElement(x.Expression());
}
void TreeVisitor::VisitEmptyStmt(EmptyStmt&) {}
void TreeVisitor::VisitUnsetStmt(UnsetStmt& x) {
    VisitList(x.VarList());
}
void TreeVisitor::VisitGlobalStmt(GlobalStmt& x) {
    VisitList(x.VarList());
}
void TreeVisitor::VisitStaticStmt(StaticStmt& x) {
    VisitList(x.Variables());
}
void TreeVisitor::VisitDeclareStmt(DeclareStmt& x) {
    VisitList(x.Directives());
    VisitElement(x.Statement());
}
void TreeVisitor::VisitUseStatement(UseStatement&) {}
void TreeVisitor::VisitPHPDocStmt(PHPDocStmt& x) {
    VisitElement(x.PHPDoc());
}
void TreeVisitor::VisitIfStmt(IfStmt& x) {
    // Branches form a linked chain that is followed in a loop, so a long run of `elseif` adds no
    // nesting: a chain of three branches makes three calls at the same depth.
    for (ConditionalStmt* branch = x.Conditions(); branch; branch = branch->Next())
        VisitConditionalStmt(*branch);
}
void TreeVisitor::VisitConditionalStmt(ConditionalStmt& x) {
    VisitElement(x.Condition());
    VisitElement(x.Statement());
}
void TreeVisitor::VisitTypeDecl(TypeDecl& x) {
    VisitDocBlock(x);
    VisitAttributes(x);
    // For a missing base class, or one that is not a `TypeRef`, the cast gives null and the walk
    // goes on with the interfaces.
    if (auto* baseClass = dynamic_cast<TypeRef*>(x.BaseClass()))
        VisitElement(baseClass);
    VisitList(x.Interfaces());
    VisitList(x.Members());
}
void TreeVisitor::VisitNamedTypeDecl(NamedTypeDecl& x) {
    VisitTypeDecl(x);
}
void TreeVisitor::VisitAnonymousTypeDecl(AnonymousTypeDecl& x) {
    VisitTypeDecl(x);
}
// Parameters come before the body, so a walk that collects them has them all when the first
// statement arrives. A null return type or body adds nothing.
void TreeVisitor::VisitMethodDecl(MethodDecl& x) {
    VisitDocBlock(x);
    VisitAttributes(x);
    VisitList(x.Signature().Parameters);
    VisitElement(x.ReturnType());
    VisitElement(x.Body());
}
void TreeVisitor::VisitPropertyDecl(PropertyDecl& x) {
    VisitDocBlock(x);
    VisitAttributes(x);
    VisitElement(x.Type());
    VisitList(x.Hooks());
    // The default value is real code: walks that skip it miss its calls and
    // leave it without a parent link.
    VisitElement(x.Initializer());
}
void TreeVisitor::VisitPropertyHookDecl(PropertyHookDecl& x) {
    VisitDocBlock(x);
    VisitAttributes(x);
    VisitList(x.Signature().Parameters);
    VisitElement(x.Body());
}
// Documentation, attributes and type belong to the whole list and are visited once, not once per
// field. For `public int $a, $b = 1;` the type comes once, then the two fields, and only the
// second has an initializer to visit.
void TreeVisitor::VisitFieldDeclList(FieldDeclList& x) {
    VisitDocBlock(x);
    VisitAttributes(x);
    VisitElement(x.Type());
    VisitList(x.Fields());
}
void TreeVisitor::VisitFieldDecl(FieldDecl& x) {
    VisitElement(x.Initializer());
}
void TreeVisitor::VisitConstDeclList(ConstDeclList& x) {
    VisitDocBlock(x);
    VisitAttributes(x);
    VisitElement(x.Type());
    VisitList(x.Constants());
}
void TreeVisitor::VisitClassConstantDecl(ClassConstantDecl& x) {
    VisitConstantDecl(x);
}
void TreeVisitor::VisitConstantDecl(ConstantDecl& x) {
    VisitElement(x.Initializer());
}
// The value comes before the attributes here, the reverse of `VisitPropertyDecl` and
// `VisitFormalParam`, so an override must not rely on attributes coming first.
void TreeVisitor::VisitEnumCaseDecl(EnumCaseDecl& x) {
    VisitElement(x.Value());
    VisitAttributes(x);
}
void TreeVisitor::VisitFunctionDecl(FunctionDecl& x) {
    VisitDocBlock(x);
    VisitAttributes(x);
    VisitList(x.Signature().Parameters);
    VisitElement(x.ReturnType());
    VisitElement(x.Body());
}
void TreeVisitor::VisitTraitsUse(TraitsUse& x) {
    VisitList(x.TraitsList());
    VisitElement(x.TraitAdaptationBlock());
}
void TreeVisitor::VisitTraitAdaptationPrecedence(TraitsUse::TraitAdaptationPrecedence& x) {
    VisitElement(x.TraitMethod().Trait);
}
void TreeVisitor::VisitTraitAdaptationAlias(TraitsUse::TraitAdaptationAlias& x) {
    VisitElement(x.TraitMethod().Trait);
}
void TreeVisitor::VisitEchoStmt(EchoStmt& x) {
    for (ast::Expression* parameter : x.Parameters())
        VisitElement(parameter);
}
void TreeVisitor::VisitSwitchStmt(SwitchStmt& x) {
    VisitElement(x.SwitchValue());
    VisitList(x.Cases());
}
void TreeVisitor::VisitCaseItem(CaseItem& x) {
    VisitElement(x.CaseValue());
    VisitSwitchItem(x);
}
void TreeVisitor::VisitDefaultItem(DefaultItem& x) {
    VisitSwitchItem(x);
}
void TreeVisitor::VisitSwitchItem(SwitchItem& x) {
    VisitList(x.Statements());
}
void TreeVisitor::VisitMatchEx(MatchEx& x) {
    VisitElement(x.Subject());
    VisitList(x.Arms());
}
void TreeVisitor::VisitMatchItem(MatchArm& x) {
    // An arm with an empty condition list goes straight to its result.
    VisitList(x.Conditions());
    VisitElement(x.Result());
}
void TreeVisitor::VisitJumpStmt(JumpStmt& x) {
    VisitElement(x.Expression());
}
void TreeVisitor::VisitGotoStmt(GotoStmt&) {}
void TreeVisitor::VisitLabelStmt(LabelStmt&) {}
void TreeVisitor::VisitWhileStmt(WhileStmt& x) {
    VisitElement(x.Condition());
    VisitElement(x.Body());
}
void TreeVisitor::VisitForStmt(ForStmt& x) {
    VisitList(x.Initializers());
    VisitList(x.Conditions());
    VisitList(x.Steps());
    VisitElement(x.Body());
}
void TreeVisitor::VisitForeachStmt(ForeachStmt& x) {
    VisitElement(x.Enumeree());
    // The key and value targets are not elements themselves; `VisitForeachVar` accepts null, so a
    // loop without a key needs no test here.
    VisitForeachVar(x.KeyTarget());
    VisitForeachVar(x.ValueTarget());
    VisitElement(x.Body());
}
void TreeVisitor::VisitForeachVar(ForeachVar* x) {
    if (x)
        VisitElement(x->Target());
}
void TreeVisitor::VisitEncapsedExpression(EncapsedExpression& x) {
    VisitElement(x.Expression());
}
void TreeVisitor::VisitConstantUse(ConstantUse&) {}
void TreeVisitor::VisitDirectVarUse(DirectVarUse& x) {
    VisitVarLikeConstructUse(x);
}
void TreeVisitor::VisitGlobalConstUse(GlobalConstUse& x) {
    VisitConstantUse(x);
}
void TreeVisitor::VisitClassConstUse(ClassConstUse& x) {
    VisitElement(x.TargetType());
    VisitConstantUse(x);
}
void TreeVisitor::VisitDirectClassConstUse(DirectClassConstUse& x) {
    VisitClassConstUse(x);
}
void TreeVisitor::VisitIndirectClassConstUse(IndirectClassConstUse& x) {
    VisitClassConstUse(x);
    VisitElement(x.NameExpr());
}
void TreeVisitor::VisitPseudoClassConstUse(PseudoClassConstUse& x) {
    VisitClassConstUse(x);
}
void TreeVisitor::VisitPseudoConstUse(PseudoConstUse&) {}
void TreeVisitor::VisitIndirectVarUse(IndirectVarUse& x) {
    VisitVarLikeConstructUse(x);
    VisitElement(x.NameExpression());
}
void TreeVisitor::VisitVarLikeConstructUse(VarLikeConstructUse& x) {
    // `IsMemberOf` yields a child element, not a flag; a null result adds nothing.
    VisitElement(x.IsMemberOf());
}
void TreeVisitor::VisitIncludingEx(IncludingEx& x) {
    VisitElement(x.Target());
}
void TreeVisitor::VisitIssetEx(IssetEx& x) {
    VisitList(x.VarList());
}
void TreeVisitor::VisitEmptyEx(EmptyEx& x) {
    VisitElement(x.Expression());
}
void TreeVisitor::VisitEvalEx(EvalEx& x) {
    VisitElement(x.Code());
}
void TreeVisitor::VisitExitEx(ExitEx& x) {
    VisitElement(x.Status());
}
void TreeVisitor::VisitBinaryEx(BinaryEx& x) {
    VisitElement(x.Left());
    VisitElement(x.Right());
}
void TreeVisitor::VisitShellEx(ShellEx& x) {
    VisitElement(x.Command());
}
void TreeVisitor::VisitItemUse(ItemUse& x) {
    VisitVarLikeConstructUse(x);
    // The index is visited before the array, not in source order: `$a[$i]` gives `$i` first and
    // `$a` second.
    VisitElement(x.Index());
    VisitElement(x.Array());
}
void TreeVisitor::VisitFunctionCall(FunctionCall& x) {
    VisitVarLikeConstructUse(x);
    VisitList(x.CallSignature().Parameters());
}
void TreeVisitor::VisitDirectFcnCall(DirectFcnCall& x) {
    VisitFunctionCall(x);
}
void TreeVisitor::VisitIndirectFcnCall(IndirectFcnCall& x) {
    // The name expression comes first, then `VisitFunctionCall` adds the `IsMemberOf` element and
    // the arguments. `VisitIndirectVarUse` does it the other way round, with the name expression
    // last.
    VisitElement(x.NameExpr());
    VisitFunctionCall(x);
}
void TreeVisitor::VisitDirectStMtdCall(DirectStMtdCall& x) {
    VisitElement(x.TargetType());
    VisitFunctionCall(x);
}
void TreeVisitor::VisitIndirectStMtdCall(IndirectStMtdCall& x) {
    VisitElement(x.TargetType());
    VisitElement(x.MethodNameExpression());
    VisitFunctionCall(x);
}
void TreeVisitor::VisitDirectStFldUse(DirectStFldUse& x) {
    VisitElement(x.TargetType());
}
void TreeVisitor::VisitIndirectStFldUse(IndirectStFldUse& x) {
    VisitElement(x.FieldNameExpression());
    VisitElement(x.TargetType());
}
void TreeVisitor::VisitArrayEx(ArrayEx& x) {
    for (const ArrayItem& item : x.Items()) {
        // Copied for the same reason as call arguments: the items are const here and
        // `VisitArrayItem` takes a mutable reference.
        ArrayItem copy = item;
        VisitArrayItem(copy);
    }
}
void TreeVisitor::VisitArrayItem(ArrayItem& item) {
    // Empty items hold nothing to visit, so the index and value are not even asked for.
    if (item.IsEmpty())
        return;
    VisitElement(item.Index());
    VisitElement(item.Value());
}
void TreeVisitor::VisitConditionalEx(ConditionalEx& x) {
    VisitElement(x.Condition());
    VisitElement(x.WhenTrue());
    VisitElement(x.WhenFalse());
}
void TreeVisitor::VisitIncDecEx(IncDecEx& x) {
    VisitElement(x.Variable());
}
void TreeVisitor::VisitAssignEx(AssignEx& x) {
    VisitElement(x.Target());
}
void TreeVisitor::VisitValueAssignEx(ValueAssignEx& x) {
    // The target is visited before the right side, so for `$a = $a + 1` a walk meets the written
    // `$a` before the one that is read.
    VisitAssignEx(x);
    VisitElement(x.RValue());
}
void TreeVisitor::VisitRefAssignEx(RefAssignEx& x) {
    VisitAssignEx(x);
    VisitElement(x.RValue());
}
void TreeVisitor::VisitUnaryEx(UnaryEx& x) {
    VisitElement(x.Expr());
}
// For an anonymous class the class reference leads on to `VisitAnonymousTypeRef`, which visits the
// declaration; the class members are therefore walked before the constructor arguments.
void TreeVisitor::VisitNewEx(NewEx& x) {
    VisitElement(x.ClassNameRef());
    VisitList(x.CallSignature().Parameters());
}
void TreeVisitor::VisitInstanceOfEx(InstanceOfEx& x) {
    VisitElement(x.Expression());
    VisitElement(x.ClassNameRef());
}
void TreeVisitor::VisitConcatEx(ConcatEx& x) {
    VisitList(x.Expressions());
}
void TreeVisitor::VisitListEx(ArrayEx& x) {
    for (const ArrayItem& item : x.Items()) {
        ArrayItem copy = item;
        VisitArrayItem(copy);
    }
}
// Captured variables come between the parameters and the body, so both sets of names are known
// before the body is entered.
void TreeVisitor::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    VisitAttributes(x);
    VisitList(x.Signature().Parameters);
    VisitList(x.UseVariables());
    VisitElement(x.ReturnType());
    VisitElement(x.Body());
}
void TreeVisitor::VisitYieldEx(YieldEx& x) {
    VisitElement(x.YieldKey());
    VisitElement(x.YieldValue());
}
void TreeVisitor::VisitYieldFromEx(YieldFromEx& x) {
    VisitElement(x.YieldValue());
}
void TreeVisitor::VisitThrowEx(ThrowEx& x) {
    VisitElement(x.Expression());
}
void TreeVisitor::VisitLongIntLiteral(LongIntLiteral&) {}
void TreeVisitor::VisitDoubleLiteral(DoubleLiteral&) {}
void TreeVisitor::VisitStringLiteral(StringLiteral&) {}
void TreeVisitor::VisitBinaryStringLiteral(BinaryStringLiteral&) {}
void TreeVisitor::VisitBoolLiteral(BoolLiteral&) {}
void TreeVisitor::VisitNullLiteral(NullLiteral&) {}
void TreeVisitor::VisitCatchItem(CatchItem& x) {
    VisitElement(x.TargetType());
    VisitElement(x.Variable());
    VisitElement(x.Body());
}
void TreeVisitor::VisitFinallyItem(FinallyItem& x) {
    VisitElement(x.Body());
}
void TreeVisitor::VisitStaticVarDecl(StaticVarDecl& x) {
    VisitElement(x.Initializer());
}
void TreeVisitor::VisitFormalTypeParam(FormalTypeParam&) {}
void TreeVisitor::VisitFormalParam(FormalParam& x) {
    VisitAttributes(x);
    VisitElement(x.TypeHint());
    VisitElement(x.DefaultValue());
    // Hooks are asked for only when the parameter also declares a property; for an ordinary
    // parameter the walk ends with the default value.
    if (x.IsConstructorProperty())
        VisitList(x.PropertyHooks());
}
void TreeVisitor::VisitActualParam(ActualParam& x) {
    VisitElement(x.Expression());
}
void TreeVisitor::VisitPrimitiveTypeRef(PrimitiveTypeRef&) {}
void TreeVisitor::VisitClassTypeRef(ClassTypeRef&) {}
void TreeVisitor::VisitTranslatedTypeRef(TranslatedTypeRef& x) {
    // Both forms of the type take part in the walk: this node first, then the reference as written
    // below it. A visitor that counts type references meets two for one place in the source.
    VisitElement(x.AsWritten());
}
void TreeVisitor::VisitReservedTypeRef(ReservedTypeRef&) {}
void TreeVisitor::VisitIndirectTypeRef(IndirectTypeRef& x) {
    VisitElement(x.ClassNameExpression());
}
void TreeVisitor::VisitNullableTypeRef(NullableTypeRef& x) {
    VisitElement(x.TargetType());
}
void TreeVisitor::VisitMultipleTypeRef(MultipleTypeRef& x) {
    VisitList(x.MultipleTypes());
}
void TreeVisitor::VisitIntersectionTypeRef(IntersectionTypeRef& x) {
    VisitList(x.MultipleTypes());
}
void TreeVisitor::VisitAnonymousTypeRef(AnonymousTypeRef& x) {
    VisitElement(x.Declaration());
}
void TreeVisitor::VisitPHPDocBlock(PHPDocBlock&) {}
void TreeVisitor::VisitAttribute(AttributeElement& x) {
    VisitElement(x.ClassType());
    // Arguments go straight to the list, not through `VisitFunctionCall`, so an override of that
    // operation does not see attributes.
    VisitList(x.CallSignature().Parameters());
}
void TreeVisitor::VisitAttributeGroup(AttributeGroup& x) {
    VisitList(x.Attributes());
}

} // namespace quorvale::php::syntax

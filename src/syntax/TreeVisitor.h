// The base of every walk over a PHP syntax tree.
#pragma once

#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/LangElement.h"

#include <span>

namespace quorvale::php::syntax {

class PHPDocBlock;

namespace ast {
// Forward declarations are enough because the operations take these types by reference or pointer;
// code that reads a node's children needs the node's full header. `ActualParam` and `ArrayItem`
// are not in this list and must come from the includes above.
class GlobalCode;
class HaltCompiler;
class TryStmt;
class NamespaceDecl;
class GlobalConstDeclList;
class GlobalConstantDecl;
class TraitAdaptationBlock;
class BlockStmt;
class ExpressionStmt;
class EmptyStmt;
class UnsetStmt;
class GlobalStmt;
class StaticStmt;
class DeclareStmt;
class UseStatement;
class PHPDocStmt;
class IfStmt;
class ConditionalStmt;
class TypeDecl;
class NamedTypeDecl;
class AnonymousTypeDecl;
class MethodDecl;
class PropertyDecl;
class PropertyHookDecl;
class FieldDeclList;
class FieldDecl;
class ConstDeclList;
class ClassConstantDecl;
class ConstantDecl;
class EnumCaseDecl;
class FunctionDecl;
// For this class the forward declaration alone does not do: two operations name types nested in
// `TraitsUse`, which requires the complete class from the included headers.
class TraitsUse;
class EchoStmt;
class SwitchStmt;
class CaseItem;
class DefaultItem;
class SwitchItem;
class MatchEx;
class MatchArm;
class JumpStmt;
class GotoStmt;
class LabelStmt;
class WhileStmt;
class ForStmt;
class ForeachStmt;
class ForeachVar;
class EncapsedExpression;
class ConstantUse;
class DirectVarUse;
class GlobalConstUse;
class ClassConstUse;
class DirectClassConstUse;
class IndirectClassConstUse;
class PseudoClassConstUse;
class PseudoConstUse;
class IndirectVarUse;
class VarLikeConstructUse;
class IncludingEx;
class IssetEx;
class EmptyEx;
class EvalEx;
class ExitEx;
class BinaryEx;
class ShellEx;
class ItemUse;
class FunctionCall;
class DirectFcnCall;
class IndirectFcnCall;
class DirectStMtdCall;
class IndirectStMtdCall;
class DirectStFldUse;
class IndirectStFldUse;
class ArrayEx;
class ConditionalEx;
class IncDecEx;
class AssignEx;
class ValueAssignEx;
class RefAssignEx;
class UnaryEx;
class NewEx;
class InstanceOfEx;
class ConcatEx;
class LambdaFunctionExpr;
class YieldEx;
class YieldFromEx;
class ThrowEx;
class LongIntLiteral;
class DoubleLiteral;
class StringLiteral;
class BinaryStringLiteral;
class BoolLiteral;
class NullLiteral;
class CatchItem;
class FinallyItem;
class StaticVarDecl;
class FormalTypeParam;
class FormalParam;
class PrimitiveTypeRef;
class ClassTypeRef;
class TranslatedTypeRef;
class ReservedTypeRef;
class IndirectTypeRef;
class NullableTypeRef;
class MultipleTypeRef;
class IntersectionTypeRef;
class AnonymousTypeRef;
class AttributeElement;
class AttributeGroup;
class ITreeNode;
} // namespace ast

/// The default body of each operation visits the node's children in a fixed
/// order; derived visitors override what they care about. Children go through
/// `VisitElement` (so an override of it sees every child element); branches of
/// an `if`, foreach variables, switch-item bodies, array items and call
/// arguments are reached through their own operations.
///
/// Nesting depth is unbounded: when a walk gets deep, `VisitElement` continues
/// it on a fresh thread with a large stack and waits for it, so no child is
/// ever skipped and no walk overflows the stack. The visitor is still used by
/// one thread at a time.
class TreeVisitor {
public:
    // The base has no data members, so whatever a walk must remember between calls belongs in the
    // derived class.
    TreeVisitor() = default;
    virtual ~TreeVisitor() = default;

    // An override receives null for absent children and must cope with it. Calling the base
    // version descends into the element; leaving that call out stops the walk there, which lets a
    // visitor list immediate children only. In a deep walk the override may run on another thread,
    // so thread-local state does not follow it, while the visitor's own members do.
    virtual void VisitElement(ast::LangElement* element);
    virtual void VisitGlobalCode(ast::GlobalCode& x);
    virtual void VisitHaltCompiler(ast::HaltCompiler& x);
    virtual void VisitTryStmt(ast::TryStmt& x);
    virtual void VisitNamespaceDecl(ast::NamespaceDecl& x);
    virtual void VisitGlobalConstDeclList(ast::GlobalConstDeclList& x);
    virtual void VisitGlobalConstantDecl(ast::GlobalConstantDecl& x);
    virtual void VisitTraitAdaptationBlock(ast::TraitAdaptationBlock& x);
    virtual void VisitBlockStmt(ast::BlockStmt& x);
    virtual void VisitExpressionStmt(ast::ExpressionStmt& x);
    virtual void VisitEmptyStmt(ast::EmptyStmt& x);
    virtual void VisitUnsetStmt(ast::UnsetStmt& x);
    virtual void VisitGlobalStmt(ast::GlobalStmt& x);
    virtual void VisitStaticStmt(ast::StaticStmt& x);
    virtual void VisitDeclareStmt(ast::DeclareStmt& x);
    virtual void VisitUseStatement(ast::UseStatement& x);
    virtual void VisitPHPDocStmt(ast::PHPDocStmt& x);
    // An override that does not call the base must follow the `Next()` chain itself to reach the
    // later branches.
    virtual void VisitIfStmt(ast::IfStmt& x);
    virtual void VisitConditionalStmt(ast::ConditionalStmt& x);
    // An override here sees both named and anonymous types, as long as the two operations below
    // still forward to it.
    virtual void VisitTypeDecl(ast::TypeDecl& x);
    virtual void VisitNamedTypeDecl(ast::NamedTypeDecl& x);
    virtual void VisitAnonymousTypeDecl(ast::AnonymousTypeDecl& x);
    // An override without the base call must visit the parameters, return type and body itself, or
    // nothing inside the method is reached.
    virtual void VisitMethodDecl(ast::MethodDecl& x);
    virtual void VisitPropertyDecl(ast::PropertyDecl& x);
    virtual void VisitPropertyHookDecl(ast::PropertyHookDecl& x);
    virtual void VisitFieldDeclList(ast::FieldDeclList& x);
    virtual void VisitFieldDecl(ast::FieldDecl& x);
    virtual void VisitConstDeclList(ast::ConstDeclList& x);
    virtual void VisitClassConstantDecl(ast::ClassConstantDecl& x);
    // Class constants are forwarded here, but `VisitGlobalConstantDecl` visits its initializer on
    // its own, so global constants need a separate override.
    virtual void VisitConstantDecl(ast::ConstantDecl& x);
    virtual void VisitEnumCaseDecl(ast::EnumCaseDecl& x);
    virtual void VisitFunctionDecl(ast::FunctionDecl& x);
    virtual void VisitTraitsUse(ast::TraitsUse& x);
    virtual void VisitTraitAdaptationPrecedence(ast::TraitsUse::TraitAdaptationPrecedence& x);
    virtual void VisitTraitAdaptationAlias(ast::TraitsUse::TraitAdaptationAlias& x);
    virtual void VisitEchoStmt(ast::EchoStmt& x);
    virtual void VisitSwitchStmt(ast::SwitchStmt& x);
    virtual void VisitCaseItem(ast::CaseItem& x);
    virtual void VisitDefaultItem(ast::DefaultItem& x);
    // Called directly by `VisitCaseItem` and `VisitDefaultItem`. An override of either that skips
    // the base must call this one to keep the statements in the walk.
    virtual void VisitSwitchItem(ast::SwitchItem& x);
    virtual void VisitMatchEx(ast::MatchEx& x);
    virtual void VisitMatchItem(ast::MatchArm& x);
    virtual void VisitJumpStmt(ast::JumpStmt& x);
    virtual void VisitGotoStmt(ast::GotoStmt& x);
    virtual void VisitLabelStmt(ast::LabelStmt& x);
    virtual void VisitWhileStmt(ast::WhileStmt& x);
    virtual void VisitForStmt(ast::ForStmt& x);
    virtual void VisitForeachStmt(ast::ForeachStmt& x);
    // Takes a pointer because a target can be absent; an override must test for null before using
    // it.
    virtual void VisitForeachVar(ast::ForeachVar* x);
    virtual void VisitEncapsedExpression(ast::EncapsedExpression& x);
    // The last step for global and class constant uses, the latter arriving through
    // `VisitClassConstUse`. `VisitPseudoConstUse` does not lead here.
    virtual void VisitConstantUse(ast::ConstantUse& x);
    virtual void VisitDirectVarUse(ast::DirectVarUse& x);
    virtual void VisitGlobalConstUse(ast::GlobalConstUse& x);
    virtual void VisitClassConstUse(ast::ClassConstUse& x);
    virtual void VisitDirectClassConstUse(ast::DirectClassConstUse& x);
    virtual void VisitIndirectClassConstUse(ast::IndirectClassConstUse& x);
    virtual void VisitPseudoClassConstUse(ast::PseudoClassConstUse& x);
    virtual void VisitPseudoConstUse(ast::PseudoConstUse& x);
    virtual void VisitIndirectVarUse(ast::IndirectVarUse& x);
    // The shared step of variable uses, item uses and function calls, static method calls
    // included. Static field uses do not pass through it.
    virtual void VisitVarLikeConstructUse(ast::VarLikeConstructUse& x);
    virtual void VisitIncludingEx(ast::IncludingEx& x);
    virtual void VisitIssetEx(ast::IssetEx& x);
    virtual void VisitEmptyEx(ast::EmptyEx& x);
    virtual void VisitEvalEx(ast::EvalEx& x);
    virtual void VisitExitEx(ast::ExitEx& x);
    virtual void VisitBinaryEx(ast::BinaryEx& x);
    virtual void VisitShellEx(ast::ShellEx& x);
    virtual void VisitItemUse(ast::ItemUse& x);
    // One override here covers direct and indirect function calls and both forms of static method
    // call. `VisitNewEx` walks its arguments without it.
    virtual void VisitFunctionCall(ast::FunctionCall& x);
    virtual void VisitDirectFcnCall(ast::DirectFcnCall& x);
    virtual void VisitIndirectFcnCall(ast::IndirectFcnCall& x);
    virtual void VisitDirectStMtdCall(ast::DirectStMtdCall& x);
    virtual void VisitIndirectStMtdCall(ast::IndirectStMtdCall& x);
    virtual void VisitDirectStFldUse(ast::DirectStFldUse& x);
    virtual void VisitIndirectStFldUse(ast::IndirectStFldUse& x);
    virtual void VisitArrayEx(ast::ArrayEx& x);
    // In the default walk the item is a temporary copy made by the caller, so its address must not
    // be kept after the call returns.
    virtual void VisitArrayItem(ast::ArrayItem& item);
    virtual void VisitConditionalEx(ast::ConditionalEx& x);
    virtual void VisitIncDecEx(ast::IncDecEx& x);
    // Covers only the target; value and reference assignments forward here first and then visit
    // their right side.
    virtual void VisitAssignEx(ast::AssignEx& x);
    virtual void VisitValueAssignEx(ast::ValueAssignEx& x);
    virtual void VisitRefAssignEx(ast::RefAssignEx& x);
    virtual void VisitUnaryEx(ast::UnaryEx& x);
    virtual void VisitNewEx(ast::NewEx& x);
    virtual void VisitInstanceOfEx(ast::InstanceOfEx& x);
    virtual void VisitConcatEx(ast::ConcatEx& x);
    // Receives the same node type as `VisitArrayEx` but does not forward to it. A visitor
    // interested in both must override both, or override `VisitArrayItem` to get the items of
    // either.
    virtual void VisitListEx(ast::ArrayEx& x);
    virtual void VisitLambdaFunctionExpr(ast::LambdaFunctionExpr& x);
    virtual void VisitYieldEx(ast::YieldEx& x);
    virtual void VisitYieldFromEx(ast::YieldFromEx& x);
    virtual void VisitThrowEx(ast::ThrowEx& x);
    // Literals have no children to visit, so the base bodies from here to `VisitNullLiteral` are
    // empty and an override loses nothing by not calling them.
    virtual void VisitLongIntLiteral(ast::LongIntLiteral& x);
    virtual void VisitDoubleLiteral(ast::DoubleLiteral& x);
    virtual void VisitStringLiteral(ast::StringLiteral& x);
    virtual void VisitBinaryStringLiteral(ast::BinaryStringLiteral& x);
    virtual void VisitBoolLiteral(ast::BoolLiteral& x);
    virtual void VisitNullLiteral(ast::NullLiteral& x);
    virtual void VisitCatchItem(ast::CatchItem& x);
    virtual void VisitFinallyItem(ast::FinallyItem& x);
    virtual void VisitStaticVarDecl(ast::StaticVarDecl& x);
    virtual void VisitFormalTypeParam(ast::FormalTypeParam& x);
    virtual void VisitFormalParam(ast::FormalParam& x);
    // Reached for the arguments of calls, `new` and attributes. The argument is a temporary copy,
    // as with array items; only its expression goes on to `VisitElement`.
    virtual void VisitActualParam(ast::ActualParam& x);
    virtual void VisitPrimitiveTypeRef(ast::PrimitiveTypeRef& x);
    virtual void VisitClassTypeRef(ast::ClassTypeRef& x);
    virtual void VisitTranslatedTypeRef(ast::TranslatedTypeRef& x);
    virtual void VisitReservedTypeRef(ast::ReservedTypeRef& x);
    virtual void VisitIndirectTypeRef(ast::IndirectTypeRef& x);
    virtual void VisitNullableTypeRef(ast::NullableTypeRef& x);
    virtual void VisitMultipleTypeRef(ast::MultipleTypeRef& x);
    virtual void VisitIntersectionTypeRef(ast::IntersectionTypeRef& x);
    virtual void VisitAnonymousTypeRef(ast::AnonymousTypeRef& x);
    // The base does not look inside the block, so a visitor that needs its contents must override
    // this.
    virtual void VisitPHPDocBlock(PHPDocBlock& x);
    virtual void VisitAttribute(ast::AttributeElement& x);
    virtual void VisitAttributeGroup(ast::AttributeGroup& x);

    /// Any tree node: nothing for null, `VisitElement` for a language element,
    /// else the node's own `VisitMe`.
    void Visit(ast::ITreeNode* node);
    // `T` is deduced only from an actual `std::span<T* const>`; a vector of pointers does not
    // convert by itself. `T` must also be a complete type derived from `LangElement` where this is
    // used.
    template <class T>
    void VisitList(std::span<T* const> elements) {
        // Null entries are passed on to `VisitElement`. The span does not own its storage, so an
        // override must not grow or shrink the underlying container during the loop.
        for (T* element : elements)
            VisitElement(element);
    }
    // Arguments are stored as values rather than element pointers, so they need this overload,
    // which calls `VisitActualParam` for each one.
    void VisitList(std::span<const ast::ActualParam> parameters);
    /// The attribute groups of a declaration.
    void VisitAttributes(ast::LangElement& element);

private:
    // Derived classes cannot call this, so an override of a declaration that wants the
    // documentation visited has to call the base operation.
    void VisitDocBlock(ast::LangElement& element);
};

} // namespace quorvale::php::syntax

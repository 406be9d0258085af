// Prints a syntax tree, or any element of one, back as compact one-line PHP.
#pragma once

#include "syntax/QualifiedName.h"
#include "syntax/Tokens.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"

#include <span>
#include <string_view>

namespace quorvale::php::syntax::printer {

/// Writes tokens one after another; where two neighbours would read back as
/// one token a single space keeps them apart. No line breaks, indentation or
/// parentheses of its own: parentheses come from the tree.
class CodeGenerator : public TreeVisitor {
public:
    // Takes the whole text of one token per call. CodeGeneratorImpl compares the end of its output
    // with the start of this text, so a token handed over in pieces could be split: "12" followed
    // by "3" would come out as "12 3".
    virtual void Output(Tokens token, std::u16string_view text) = 0;
    /// Called before every token with the one written last (0 before the first).
    virtual void OutputBetween(Tokens previous, Tokens next);
    // Virtual so that a derived printer can choose another spelling of the name. CodeGeneratorImpl
    // ends each of its paths in one ProcessQN call; an override that returns without writing drops
    // the name from the output.
    virtual void VisitQualifiedName(const QualifiedName& name);

    // An empty body here writes nothing and does not descend into children either, because the
    // base visitor's own handling is replaced. The same holds for the other empty overrides below.
    void VisitConditionalStmt(ast::ConditionalStmt&) override {}
    void VisitConstantUse(ast::ConstantUse&) override {}
    void VisitVarLikeConstructUse(ast::VarLikeConstructUse&) override {}
    void VisitFunctionCall(ast::FunctionCall&) override {}
    void VisitAssignEx(ast::AssignEx&) override {}
    void VisitClassConstUse(ast::ClassConstUse&) override;

    void VisitHaltCompiler(ast::HaltCompiler& x) override;
    void VisitTryStmt(ast::TryStmt& x) override;
    void VisitNamespaceDecl(ast::NamespaceDecl& x) override;
    void VisitGlobalConstDeclList(ast::GlobalConstDeclList& x) override;
    void VisitGlobalConstantDecl(ast::GlobalConstantDecl& x) override;
    void VisitTraitAdaptationBlock(ast::TraitAdaptationBlock& x) override;
    void VisitBlockStmt(ast::BlockStmt& x) override;
    void VisitExpressionStmt(ast::ExpressionStmt& x) override;
    void VisitEmptyStmt(ast::EmptyStmt& x) override;
    void VisitUnsetStmt(ast::UnsetStmt& x) override;
    void VisitGlobalStmt(ast::GlobalStmt& x) override;
    void VisitStaticStmt(ast::StaticStmt& x) override;
    void VisitDeclareStmt(ast::DeclareStmt& x) override;
    void VisitUseStatement(ast::UseStatement& x) override;
    void VisitIfStmt(ast::IfStmt& x) override;
    void VisitNamedTypeDecl(ast::NamedTypeDecl& x) override;
    void VisitAnonymousTypeDecl(ast::AnonymousTypeDecl& x) override;
    void VisitMethodDecl(ast::MethodDecl& x) override;
    void VisitPropertyDecl(ast::PropertyDecl& x) override;
    void VisitPropertyHookDecl(ast::PropertyHookDecl& x) override;
    // PHP allows the modifiers and the type once for a whole list, as in "private int $a, $b;".
    // They therefore go with the list and not with the single field, where a repeated modifier
    // would not parse.
    void VisitFieldDeclList(ast::FieldDeclList& x) override;
    void VisitFieldDecl(ast::FieldDecl& x) override;
    void VisitConstDeclList(ast::ConstDeclList& x) override;
    void VisitClassConstantDecl(ast::ClassConstantDecl& x) override;
    void VisitEnumCaseDecl(ast::EnumCaseDecl& x) override;
    void VisitFunctionDecl(ast::FunctionDecl& x) override;
    void VisitTraitsUse(ast::TraitsUse& x) override;
    void VisitTraitAdaptationPrecedence(ast::TraitsUse::TraitAdaptationPrecedence& x) override;
    void VisitTraitAdaptationAlias(ast::TraitsUse::TraitAdaptationAlias& x) override;
    void VisitEchoStmt(ast::EchoStmt& x) override;
    void VisitSwitchStmt(ast::SwitchStmt& x) override;
    void VisitCaseItem(ast::CaseItem& x) override;
    void VisitDefaultItem(ast::DefaultItem& x) override;
    void VisitMatchEx(ast::MatchEx& x) override;
    void VisitMatchItem(ast::MatchArm& x) override;
    void VisitJumpStmt(ast::JumpStmt& x) override;
    void VisitGotoStmt(ast::GotoStmt& x) override;
    void VisitLabelStmt(ast::LabelStmt& x) override;
    void VisitWhileStmt(ast::WhileStmt& x) override;
    void VisitForStmt(ast::ForStmt& x) override;
    void VisitForeachStmt(ast::ForeachStmt& x) override;
    // The parameter is a pointer where the neighbouring visitors take a reference, so its type
    // does not rule out null.
    void VisitForeachVar(ast::ForeachVar* x) override;
    void VisitEncapsedExpression(ast::EncapsedExpression& x) override;
    void VisitDirectVarUse(ast::DirectVarUse& x) override;
    void VisitGlobalConstUse(ast::GlobalConstUse& x) override;
    void VisitDirectClassConstUse(ast::DirectClassConstUse& x) override;
    void VisitIndirectClassConstUse(ast::IndirectClassConstUse& x) override;
    void VisitPseudoClassConstUse(ast::PseudoClassConstUse& x) override;
    void VisitPseudoConstUse(ast::PseudoConstUse& x) override;
    void VisitIndirectVarUse(ast::IndirectVarUse& x) override;
    void VisitIncludingEx(ast::IncludingEx& x) override;
    void VisitIssetEx(ast::IssetEx& x) override;
    void VisitEmptyEx(ast::EmptyEx& x) override;
    void VisitEvalEx(ast::EvalEx& x) override;
    void VisitShellEx(ast::ShellEx& x) override;
    void VisitExitEx(ast::ExitEx& x) override;
    void VisitBinaryEx(ast::BinaryEx& x) override;
    void VisitItemUse(ast::ItemUse& x) override;
    void VisitDirectFcnCall(ast::DirectFcnCall& x) override;
    void VisitIndirectFcnCall(ast::IndirectFcnCall& x) override;
    void VisitDirectStMtdCall(ast::DirectStMtdCall& x) override;
    void VisitIndirectStMtdCall(ast::IndirectStMtdCall& x) override;
    void VisitDirectStFldUse(ast::DirectStFldUse& x) override;
    void VisitIndirectStFldUse(ast::IndirectStFldUse& x) override;
    void VisitArrayEx(ast::ArrayEx& x) override;
    // Works on the same node type as VisitArrayEx. Which of the two visitors is called, and not
    // the C++ type, tells a destructuring list from an array value.
    void VisitListEx(ast::ArrayEx& x) override;
    void VisitArrayItem(ast::ArrayItem& item) override;
    void VisitConditionalEx(ast::ConditionalEx& x) override;
    void VisitIncDecEx(ast::IncDecEx& x) override;
    void VisitValueAssignEx(ast::ValueAssignEx& x) override;
    void VisitRefAssignEx(ast::RefAssignEx& x) override;
    void VisitUnaryEx(ast::UnaryEx& x) override;
    void VisitNewEx(ast::NewEx& x) override;
    void VisitInstanceOfEx(ast::InstanceOfEx& x) override;
    void VisitConcatEx(ast::ConcatEx& x) override;
    void VisitLambdaFunctionExpr(ast::LambdaFunctionExpr& x) override;
    void VisitYieldEx(ast::YieldEx& x) override;
    void VisitYieldFromEx(ast::YieldFromEx& x) override;
    void VisitThrowEx(ast::ThrowEx& x) override;
    void VisitLongIntLiteral(ast::LongIntLiteral& x) override;
    void VisitDoubleLiteral(ast::DoubleLiteral& x) override;
    void VisitStringLiteral(ast::StringLiteral& x) override;
    void VisitBinaryStringLiteral(ast::BinaryStringLiteral& x) override;
    void VisitBoolLiteral(ast::BoolLiteral& x) override;
    void VisitNullLiteral(ast::NullLiteral& x) override;
    void VisitCatchItem(ast::CatchItem& x) override;
    void VisitFinallyItem(ast::FinallyItem& x) override;
    void VisitStaticVarDecl(ast::StaticVarDecl& x) override;
    // PHP has no syntax for type parameters, so anything written here would make the output
    // unparsable.
    void VisitFormalTypeParam(ast::FormalTypeParam&) override {}
    void VisitFormalParam(ast::FormalParam& x) override;
    void VisitActualParam(ast::ActualParam& x) override;
    void VisitPrimitiveTypeRef(ast::PrimitiveTypeRef& x) override;
    void VisitClassTypeRef(ast::ClassTypeRef& x) override;
    void VisitTranslatedTypeRef(ast::TranslatedTypeRef& x) override;
    void VisitReservedTypeRef(ast::ReservedTypeRef& x) override;
    void VisitNullableTypeRef(ast::NullableTypeRef& x) override;
    void VisitMultipleTypeRef(ast::MultipleTypeRef& x) override;
    // Inside a union PHP wants an intersection in parentheses, as in "(A&B)|null".
    void VisitIntersectionTypeRef(ast::IntersectionTypeRef& x) override;
    // Doc comments are left out of the printed code. The GenerateCode overload for trait uses
    // builds its own comment text for this reason, as a walk of the tree gives it none.
    void VisitPHPDocBlock(PHPDocBlock&) override {}
    void VisitAttribute(ast::AttributeElement& x) override;

    /// The text of a floating-point literal: the shortest digits that read
    /// back as the same value, always with a decimal point or an exponent so
    /// that it stays a float; INF and NAN for the special values.
    static std::u16string FormatDouble(double value);

protected:
    // For tokens whose spelling follows from their kind, such as keywords and punctuation.
    // Identifiers and literals vary in text and need the overload below.
    void WriteToken(Tokens token);
    // OutputBetween needs the token before this one, so lastToken_ may change only after that
    // call.
    void WriteToken(Tokens token, std::u16string_view text);
    // The end point of VisitQualifiedName overrides. It must not call VisitQualifiedName back, or
    // printing a name would recurse without end.
    void ProcessQN(const QualifiedName& name);
    // In PHP a method without a visibility is public, so the word can be dropped there without
    // changing the meaning. A property needs at least one modifier to parse, so "public" cannot
    // simply vanish from it.
    void ProcessModifiers(PhpMemberAttributes attributes, bool writePublic);
    void VisitVariableName(std::u16string_view name, bool withDollar, bool asVariableName);
    // Only declared here: a source file that calls it needs the definition in view or an
    // instantiation for its T, otherwise the program does not link.
    template <class T>
    void VisitElementList(std::span<T* const> list, Tokens separator);
    // Separate from VisitElementList because array items are stored by value, not as pointers.
    // Position matters in a destructuring list: in "[, $b]" the variable takes index 1, so an
    // omitted entry still needs its separator.
    void VisitItemList(std::span<const ast::ArrayItem> items, Tokens separator);
    void VisitCallSignature(const ast::CallSignature& signature);
    void VisitSignature(const ast::Signature& signature);
    // Shared shape of the routine kinds. PHP knows a "use (...)" clause only on closures, so other
    // routines have no useVariables to pass, and an abstract or interface method has no body to
    // print.
    void VisitRoutineDecl(const ast::Signature& signature, ast::LangElement* body, std::u16string_view name,
                          ast::TypeRef* returnType, PhpMemberAttributes attributes,
                          std::span<ast::FormalParam* const> useVariables);
    // anonymousArguments belongs to "new class(...)", where PHP puts the constructor arguments
    // right after the keyword. A named declaration has no place for them.
    void VisitTypeDeclHeader(ast::TypeDecl& x, const ast::CallSignature* anonymousArguments);
    void WriteTypeDecl(ast::TypeDecl& x, const ast::CallSignature* anonymousArguments);
    // In a grouped use the shared prefix stands once before the brace. The word "function" or
    // "const" may stand before the group or before single entries, but PHP rejects it in both
    // places at once.
    void VisitUse(const ast::UseBase* use, const QualifiedName* prefix, bool writeKind);
    // The escapes depend on the delimiter: PHP turns \" back into a quote only between double
    // quotes, and an escaped backtick back into a backtick only between backticks. With the wrong
    // quote the backslash would stay in the text.
    void VisitInterpolated(ast::Expression* enclosed, char16_t quote);
    void WriteInitializer(ast::Expression* value);
    void WriteParenthesized(ast::LangElement* element);
    // PHP lets an "as" rule name the method alone, "m as n", but an "insteadof" rule has to name
    // the trait too, "A::m insteadof B".
    void WriteTraitMember(const ast::TraitsUse::TraitMethodRef& member);
    void WritePropertyModifiers(PhpMemberAttributes attributes);
    void WriteMemberPrefix(ast::Expression* instance);
    // The separator is what sets the callers apart: "A|B" for a union, "A&B" for an intersection.
    void WriteTypeList(ast::MultipleTypeRef& x, Tokens separator);

    // Starts as END, for which CodeGeneratorImpl adds no space, so output never opens with one.
    // The value lives as long as the generator; a second element printed with the same object
    // would be treated as following the first.
    Tokens lastToken_ = Tokens::END;
};

} // namespace quorvale::php::syntax::printer

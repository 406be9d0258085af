// Turns a parsed tree back into the stream of its significant tokens, in
// source order, each handed over while the tree context holds what encloses it.
#pragma once

#include "formatter/helpers/RunTextBuffer.h"
#include "formatter/helpers/SpanUtils.h"
#include "formatter/visitor/ITokenComposer.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "formatter/visitor/TreeContextVisitor.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/QualifiedName.h"
#include "syntax/lexer/TokenInfo.h"

#include <memory>
#include <string_view>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::formatter::visitor {

/// A token looked up in the buffer: a value, never a heap object.
struct SourceToken {
    syntax::Tokens Code = syntax::Tokens::END;
    syntax::Span Span = syntax::Span::Invalid();
};

/// Whitespace, comments and tags are not handed over: the outermost composer
/// fills each gap between two spans from the token buffer. The tree decides
/// what is handed over; the buffer only tells where a token really is, the
/// exact text of a few tokens and whether an optional token is present.
class TokenVisitor : public TreeContextVisitor {
public:
    /// A missing composer is an argument error naming "composer". Without a
    /// buffer every lookup fails and tokens carry the invalid span.
    /// `texts` holds made-up texts; without one the visitor keeps its own.
    TokenVisitor(TreeContext* context, ITokenComposer* composer, codesense::parser::TokensBuffer* tokens,
                 helpers::RunTextBuffer* texts = nullptr);

    void VisitGlobalCode(syntax::ast::GlobalCode& x) override;
    void VisitHaltCompiler(syntax::ast::HaltCompiler& x) override;
    void VisitTryStmt(syntax::ast::TryStmt& x) override;
    void VisitNamespaceDecl(syntax::ast::NamespaceDecl& x) override;
    void VisitGlobalConstDeclList(syntax::ast::GlobalConstDeclList& x) override;
    void VisitGlobalConstantDecl(syntax::ast::GlobalConstantDecl& x) override;
    void VisitTraitAdaptationBlock(syntax::ast::TraitAdaptationBlock& x) override;
    void VisitBlockStmt(syntax::ast::BlockStmt& x) override;
    void VisitExpressionStmt(syntax::ast::ExpressionStmt& x) override;
    void VisitEmptyStmt(syntax::ast::EmptyStmt& x) override;
    void VisitUnsetStmt(syntax::ast::UnsetStmt& x) override;
    void VisitGlobalStmt(syntax::ast::GlobalStmt& x) override;
    void VisitStaticStmt(syntax::ast::StaticStmt& x) override;
    void VisitDeclareStmt(syntax::ast::DeclareStmt& x) override;
    void VisitUseStatement(syntax::ast::UseStatement& x) override;
    void VisitPHPDocStmt(syntax::ast::PHPDocStmt& x) override;
    void VisitIfStmt(syntax::ast::IfStmt& x) override;
    void VisitNamedTypeDecl(syntax::ast::NamedTypeDecl& x) override;
    void VisitAnonymousTypeDecl(syntax::ast::AnonymousTypeDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitPropertyDecl(syntax::ast::PropertyDecl& x) override;
    void VisitPropertyHookDecl(syntax::ast::PropertyHookDecl& x) override;
    void VisitFieldDeclList(syntax::ast::FieldDeclList& x) override;
    void VisitFieldDecl(syntax::ast::FieldDecl& x) override;
    void VisitConstDeclList(syntax::ast::ConstDeclList& x) override;
    void VisitClassConstantDecl(syntax::ast::ClassConstantDecl& x) override;
    void VisitConstantDecl(syntax::ast::ConstantDecl& x) override;
    void VisitEnumCaseDecl(syntax::ast::EnumCaseDecl& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitTraitsUse(syntax::ast::TraitsUse& x) override;
    void VisitTraitAdaptationPrecedence(syntax::ast::TraitsUse::TraitAdaptationPrecedence& x) override;
    void VisitTraitAdaptationAlias(syntax::ast::TraitsUse::TraitAdaptationAlias& x) override;
    void VisitEchoStmt(syntax::ast::EchoStmt& x) override;
    void VisitSwitchStmt(syntax::ast::SwitchStmt& x) override;
    void VisitCaseItem(syntax::ast::CaseItem& x) override;
    void VisitDefaultItem(syntax::ast::DefaultItem& x) override;
    void VisitMatchEx(syntax::ast::MatchEx& x) override;
    void VisitMatchItem(syntax::ast::MatchArm& x) override;
    void VisitJumpStmt(syntax::ast::JumpStmt& x) override;
    void VisitGotoStmt(syntax::ast::GotoStmt& x) override;
    void VisitLabelStmt(syntax::ast::LabelStmt& x) override;
    void VisitWhileStmt(syntax::ast::WhileStmt& x) override;
    void VisitForStmt(syntax::ast::ForStmt& x) override;
    void VisitForeachStmt(syntax::ast::ForeachStmt& x) override;
    void VisitEncapsedExpression(syntax::ast::EncapsedExpression& x) override;
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override;
    void VisitGlobalConstUse(syntax::ast::GlobalConstUse& x) override;
    void VisitDirectClassConstUse(syntax::ast::DirectClassConstUse& x) override;
    void VisitIndirectClassConstUse(syntax::ast::IndirectClassConstUse& x) override;
    void VisitPseudoClassConstUse(syntax::ast::PseudoClassConstUse& x) override;
    void VisitPseudoConstUse(syntax::ast::PseudoConstUse& x) override;
    void VisitIndirectVarUse(syntax::ast::IndirectVarUse& x) override;
    void VisitIncludingEx(syntax::ast::IncludingEx& x) override;
    void VisitIssetEx(syntax::ast::IssetEx& x) override;
    void VisitEmptyEx(syntax::ast::EmptyEx& x) override;
    void VisitEvalEx(syntax::ast::EvalEx& x) override;
    void VisitExitEx(syntax::ast::ExitEx& x) override;
    void VisitBinaryEx(syntax::ast::BinaryEx& x) override;
    void VisitShellEx(syntax::ast::ShellEx& x) override;
    void VisitItemUse(syntax::ast::ItemUse& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
    void VisitIndirectFcnCall(syntax::ast::IndirectFcnCall& x) override;
    void VisitDirectStMtdCall(syntax::ast::DirectStMtdCall& x) override;
    void VisitIndirectStMtdCall(syntax::ast::IndirectStMtdCall& x) override;
    void VisitDirectStFldUse(syntax::ast::DirectStFldUse& x) override;
    void VisitIndirectStFldUse(syntax::ast::IndirectStFldUse& x) override;
    void VisitArrayEx(syntax::ast::ArrayEx& x) override;
    void VisitListEx(syntax::ast::ArrayEx& x) override;
    void VisitConditionalEx(syntax::ast::ConditionalEx& x) override;
    void VisitIncDecEx(syntax::ast::IncDecEx& x) override;
    void VisitValueAssignEx(syntax::ast::ValueAssignEx& x) override;
    void VisitRefAssignEx(syntax::ast::RefAssignEx& x) override;
    void VisitUnaryEx(syntax::ast::UnaryEx& x) override;
    void VisitNewEx(syntax::ast::NewEx& x) override;
    void VisitInstanceOfEx(syntax::ast::InstanceOfEx& x) override;
    void VisitConcatEx(syntax::ast::ConcatEx& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitYieldEx(syntax::ast::YieldEx& x) override;
    void VisitYieldFromEx(syntax::ast::YieldFromEx& x) override;
    void VisitThrowEx(syntax::ast::ThrowEx& x) override;
    void VisitLongIntLiteral(syntax::ast::LongIntLiteral& x) override;
    void VisitDoubleLiteral(syntax::ast::DoubleLiteral& x) override;
    void VisitStringLiteral(syntax::ast::StringLiteral& x) override;
    void VisitBinaryStringLiteral(syntax::ast::BinaryStringLiteral& x) override;
    void VisitBoolLiteral(syntax::ast::BoolLiteral& x) override;
    void VisitNullLiteral(syntax::ast::NullLiteral& x) override;
    void VisitCatchItem(syntax::ast::CatchItem& x) override;
    void VisitFinallyItem(syntax::ast::FinallyItem& x) override;
    void VisitStaticVarDecl(syntax::ast::StaticVarDecl& x) override;
    void VisitFormalTypeParam(syntax::ast::FormalTypeParam& x) override;
    void VisitFormalParam(syntax::ast::FormalParam& x) override;
    void VisitActualParam(syntax::ast::ActualParam& x) override;
    void VisitPrimitiveTypeRef(syntax::ast::PrimitiveTypeRef& x) override;
    void VisitClassTypeRef(syntax::ast::ClassTypeRef& x) override;
    void VisitReservedTypeRef(syntax::ast::ReservedTypeRef& x) override;
    void VisitNullableTypeRef(syntax::ast::NullableTypeRef& x) override;
    void VisitMultipleTypeRef(syntax::ast::MultipleTypeRef& x) override;
    void VisitIntersectionTypeRef(syntax::ast::IntersectionTypeRef& x) override;
    void VisitPHPDocBlock(syntax::PHPDocBlock& x) override;
    void VisitAttribute(syntax::ast::AttributeElement& x) override;
    void VisitAttributeGroup(syntax::ast::AttributeGroup& x) override;
    void VisitConditionalStmt(syntax::ast::ConditionalStmt& x) override;
    void VisitFunctionCall(syntax::ast::FunctionCall& x) override;
    void VisitVarLikeConstructUse(syntax::ast::VarLikeConstructUse& x) override;

protected:
    using Span = syntax::Span;
    using Tokens = syntax::Tokens;
    using LangElement = syntax::ast::LangElement;

    bool IsScopeElement(syntax::ast::LangElement*) const override { return true; }
    template <class T>
    T* Get() const {
        return TreeContextExtensions::Get<T>(Context());
    }

    void Hand(Tokens code, std::u16string_view text, Span span) {
        if (span.IsValid())
            lastEnd_ = helpers::SpanUtils::End(span);
        composer_->ConsumeToken(code, text, span);
    }
    /// The end of the last token handed over with a position.
    int64_t LastHandedEnd() const noexcept { return lastEnd_; }
    /// The first buffer token of `code` overlapping `search`; else the code with the invalid span.
    SourceToken Lookup(Tokens code, Span search) const;
    SourceToken ProcessToken(Tokens code, Span search);
    SourceToken ProcessToken(Tokens code, std::u16string_view text, Span search);
    void ConsumeToken(SourceToken token);
    /// Handed over only when the buffer has the token between the two bounds.
    bool ProcessOptionalToken(Tokens code, Span previous, int64_t bound);
    /// The source text of the first token of `code` in `search`, blanks removed.
    std::u16string_view GetTokenText(Span search, Tokens code, std::u16string_view fallback);
    void ConsumeNameToken(std::u16string_view name, Span span);
    void VisitVariableName(std::u16string_view name, Span span, bool withDollar, bool isVarName);
    /// `$name = initializer` of a static variable or a property.
    void VisitVariableWithInitializer(std::u16string_view name, Span nameSpan, syntax::ast::LangElement* initializer);
    void ConsumeArgName(Span search, std::u16string_view name);
    void ConsumeAmpersand(Span search);
    void VisitIsMemberOf(syntax::ast::Expression* target, bool nullsafe, Span nameSpan);
    void VisitBody(LangElement* body);
    void VisitQualifiedName(const syntax::QualifiedName& name, Span span, bool noTrailingSeparator);
    void ConsumeLiteral(syntax::ast::Expression& literal);
    /// The modifiers handed over; `count` of them.
    int32_t ConsumeModifiers(LangElement& element, syntax::PhpMemberAttributes flags, Span search);
    void VisitModifiers(LangElement& element, syntax::PhpMemberAttributes flags, Span search);
    void VisitCallSignature(const syntax::ast::CallSignature& signature);
    void VisitSignature(const syntax::ast::Signature& signature);
    struct RoutineParts;
    void VisitRoutineDecl(const RoutineParts& parts);
    void VisitTypeDeclCore(syntax::ast::TypeDecl& x, const syntax::ast::CallSignature* arguments);
    void VisitArrayCore(syntax::ast::ArrayEx& x);
    template <class T>
    void VisitElementList(std::span<T* const> elements, Tokens separator);
    void VisitAttributesOf(LangElement& element);

    std::u16string_view Store(std::u16string_view a, std::u16string_view b = {}) { return texts_->Store(a, b); }
    std::u16string_view SourceText(Span span) const;
    /// The buffer tokens overlapping `span` (those of `TokensBuffer::GetTokens`),
    /// found from the last answer: lookups mostly move forward.
    std::span<const codesense::parser::TokenInfo> Overlapping(Span span) const;
    codesense::parser::TokensBuffer* Buffer() const noexcept { return buffer_; }

    /// The canonical text of a code; empty for codes without one.
    static std::u16string_view Canonical(Tokens code) noexcept;

private:
    ITokenComposer* composer_;
    codesense::parser::TokensBuffer* buffer_;
    std::span<const codesense::parser::TokenInfo> all_;
    mutable std::size_t hint_ = 0;
    std::u16string_view source_;
    std::unique_ptr<helpers::RunTextBuffer> ownTexts_;
    helpers::RunTextBuffer* texts_;
    int64_t lastEnd_ = 0;
    /// Where a halt statement ended, or -1.
    int64_t haltEnd_ = -1;
};

/// For i > 0 the separator between elements i - 1 and i, then element i.
template <class T>
void TokenVisitor::VisitElementList(std::span<T* const> elements, Tokens separator) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            ProcessToken(separator, helpers::SpanUtils::SpanIntermission(
                                        elements[i - 1] ? elements[i - 1]->Span() : Span::Invalid(),
                                        elements[i] ? elements[i]->Span() : Span::Invalid()));
        if (elements[i])
            VisitElement(elements[i]);
    }
}

} // namespace quorvale::php::formatter::visitor

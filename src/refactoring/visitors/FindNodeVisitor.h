// The named element at a position of one parsed file: variable, function,
// type, constant, member, named argument, label or keyword, in code, in doc
// comments and in strings that name a symbol.
#pragma once

#include "refactoring/NodeInfo.h"
#include "refactoring/visitors/ContextVisitor.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::tables {
class ITables;
}
namespace quorvale::php::nodes::project {
class IProjectLogger;
}
namespace quorvale::php::ast::docblock {
class IDocBlock;
}

namespace quorvale::php::refactoring::visitors {

/// One visitor per search: it walks the file from the root and stops
/// testing at the first element whose name covers the position (both ends
/// of a name count, so a caret just after its last character is on it).
class FindNodeVisitor final : public ContextVisitor {
public:
    using NodeInfo = implementation::NodeInfo;

    /// The element at `position` (UTF-16 offset) of `file`, or null. With
    /// `resolveAliases` a name written through a `use` alias stands for its
    /// target; otherwise the alias itself is the element. A null file fails
    /// with an argument-null error naming "GlobalCodeNode".
    static std::shared_ptr<const NodeInfo> FindNodeAt(const std::shared_ptr<const nodes::GlobalCodeNode>& file,
                                                      int32_t position, const ITypeProvider* typeProvider,
                                                      bool resolveAliases);

    void VisitTryStmt(syntax::ast::TryStmt& x) override;
    void VisitGlobalConstDeclList(syntax::ast::GlobalConstDeclList& x) override;
    void VisitGlobalConstantDecl(syntax::ast::GlobalConstantDecl& x) override;
    void VisitUseStatement(syntax::ast::UseStatement& x) override;
    void VisitIfStmt(syntax::ast::IfStmt& x) override;
    void VisitTypeDecl(syntax::ast::TypeDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitPropertyDecl(syntax::ast::PropertyDecl& x) override;
    void VisitPropertyHookDecl(syntax::ast::PropertyHookDecl& x) override;
    void VisitFieldDeclList(syntax::ast::FieldDeclList& x) override;
    void VisitFieldDecl(syntax::ast::FieldDecl& x) override;
    void VisitConstDeclList(syntax::ast::ConstDeclList& x) override;
    void VisitClassConstantDecl(syntax::ast::ClassConstantDecl& x) override;
    void VisitEnumCaseDecl(syntax::ast::EnumCaseDecl& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitTraitsUse(syntax::ast::TraitsUse& x) override;
    void VisitEchoStmt(syntax::ast::EchoStmt& x) override;
    void VisitSwitchStmt(syntax::ast::SwitchStmt& x) override;
    void VisitCaseItem(syntax::ast::CaseItem& x) override;
    void VisitDefaultItem(syntax::ast::DefaultItem& x) override;
    void VisitJumpStmt(syntax::ast::JumpStmt& x) override;
    void VisitGotoStmt(syntax::ast::GotoStmt& x) override;
    void VisitLabelStmt(syntax::ast::LabelStmt& x) override;
    void VisitWhileStmt(syntax::ast::WhileStmt& x) override;
    void VisitForStmt(syntax::ast::ForStmt& x) override;
    void VisitForeachStmt(syntax::ast::ForeachStmt& x) override;
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override;
    void VisitGlobalConstUse(syntax::ast::GlobalConstUse& x) override;
    void VisitDirectClassConstUse(syntax::ast::DirectClassConstUse& x) override;
    void VisitPseudoConstUse(syntax::ast::PseudoConstUse& x) override;
    void VisitIndirectVarUse(syntax::ast::IndirectVarUse& x) override;
    void VisitItemUse(syntax::ast::ItemUse& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
    void VisitDirectStMtdCall(syntax::ast::DirectStMtdCall& x) override;
    void VisitDirectStFldUse(syntax::ast::DirectStFldUse& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitYieldEx(syntax::ast::YieldEx& x) override;
    void VisitYieldFromEx(syntax::ast::YieldFromEx& x) override;
    void VisitStringLiteral(syntax::ast::StringLiteral& x) override;
    void VisitCatchItem(syntax::ast::CatchItem& x) override;
    void VisitFinallyItem(syntax::ast::FinallyItem& x) override;
    void VisitStaticVarDecl(syntax::ast::StaticVarDecl& x) override;
    void VisitFormalParam(syntax::ast::FormalParam& x) override;
    void VisitActualParam(syntax::ast::ActualParam& x) override;
    void VisitPrimitiveTypeRef(syntax::ast::PrimitiveTypeRef& x) override;
    void VisitClassTypeRef(syntax::ast::ClassTypeRef& x) override;
    void VisitTranslatedTypeRef(syntax::ast::TranslatedTypeRef& x) override;
    void VisitPHPDocBlock(syntax::PHPDocBlock& x) override;
    void VisitAttribute(syntax::ast::AttributeElement& x) override;

private:
    class DocTypeFactory;

    FindNodeVisitor(std::shared_ptr<const nodes::GlobalCodeNode> file, int32_t position,
                    const ITypeProvider* typeProvider, bool resolveAliases)
        : ContextVisitor(typeProvider), position_(position), file_(std::move(file)), resolveAliases_(resolveAliases) {}

    /// The file's project tables, or null.
    std::shared_ptr<const nodes::tables::ITables> Tables() const;
    std::shared_ptr<const nodes::project::IProjectLogger> Logger() const;

    bool IsIn(syntax::Span span) const noexcept {
        return span.IsValid() && span.Start() <= position_ && position_ <= span.Start() + span.Length();
    }
    void SetResult(syntax::Span span, std::u16string name, NodeKind kind, NameList typeNames = {},
                   const syntax::ast::LangElement* scope = nullptr);
    /// The enclosing namespace declaration, else the file's root: the scope of an alias.
    const syntax::ast::LangElement* AliasScope() const;
    NameList OwnClass() const;
    /// A keyword of `length` characters at `start`; a negative start fails naming "start".
    bool TestKeyword(int32_t start, std::u16string_view keyword, const syntax::ast::LangElement* scope);
    void TestColonKeyword(const syntax::ast::Statement* body, syntax::Tokens closing,
                          const syntax::ast::LangElement* scope);
    void FindVariableNode(const syntax::VariableName& name, syntax::Span span);
    void TestCall(syntax::ast::DirectFcnCall& call);
    void TestNamedArgument(const syntax::ast::ActualParam& argument);
    void TestParameterResult(const syntax::ast::LangElement* routine, const syntax::ast::ActualParam& argument,
                             const NameList& ownerClass, bool isConstructor);
    bool IsEchoKeyword(const syntax::ast::EchoStmt& x) const;
    const syntax::ast::GlobalCode* Root() const { return CurrentRoot(); }

    // Doc comments.
    void VisitPHPDoc(php::ast::docblock::IDocBlock* doc, const syntax::ast::LangElement* owner);
    bool VisitTypeNames(std::u16string_view text, syntax::Span span, const syntax::ast::LangElement* owner);
    void VisitTypeName(const QualifiedName& name, syntax::Span span);
    void VisitIdentifier(std::u16string_view text, syntax::Span span);

    int32_t position_;
    std::shared_ptr<const nodes::GlobalCodeNode> file_;
    std::shared_ptr<const NodeInfo> result_;
    const syntax::ast::LangElement* docScope_ = nullptr;
    bool resolveAliases_;
};

} // namespace quorvale::php::refactoring::visitors

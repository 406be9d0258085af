// The validation walk over one file: the checks that hold at every language
// level, and the reporting the level classes share.
#pragma once

#include "syntax/IErrorSink.h"
#include "syntax/TreeVisitor.h"
#include "types/errors/CommonError.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <functional>

namespace quorvale::php::controlflow {
class ClassRefGraph;
}
namespace quorvale::php::nodes::project {
class IComposerNodesCollection;
}

namespace quorvale::php::nodes::validation {

using controlflow::analysis::errors::CommonError;

/// Receives the diagnostics of checkers the walk starts (the PHPDoc checks).
class ICommonErrorObserver {
public:
    virtual ~ICommonErrorObserver() = default;
    virtual void OnError(const CommonError& error) = 0;
};

/// Allows every construct; the level classes derive from it and report what
/// their level lacks. Reports land in the error list in walk order.
class BasePhpAnalysis : public syntax::TreeVisitor,
                        public ICommonErrorObserver,
                        public syntax::IErrorSink<syntax::Span> {
public:
    /// A missing graph is an argument-null error naming "graph".
    BasePhpAnalysis(std::shared_ptr<controlflow::ClassRefGraph> graph, bool reportUnknown);

    /// Where reports go; none drops them.
    void SetErrors(std::vector<CommonError>* errors) noexcept { errors_ = errors; }
    std::vector<CommonError>* Errors() const noexcept { return errors_; }
    const std::shared_ptr<controlflow::ClassRefGraph>& Graph() const noexcept { return graph_; }
    bool ReportUnknown() const noexcept { return reportUnknown_; }

    CommonError HandleError(CommonError error);
    void OnError(const CommonError& error) override { HandleError(error); }
    using syntax::IErrorSink<syntax::Span>::Error;
    void Error(syntax::Span span, const syntax::ErrorInfo& info, std::span<const std::u16string_view> args) override;
    /// "Syntax error: " and the text; code 2014, severity 3.
    void OnSyntaxError(syntax::Span span, std::u16string_view text);

    CommonError UnsupportedConstruct(syntax::Span span, std::u16string_view construct, std::u16string_view version);
    /// Marks the operator with the white space around it.
    void ReportOperator(const syntax::ast::BinaryEx& x, std::u16string_view op, std::u16string_view version);
    void ReportAssignOperator(const syntax::ast::AssignEx& x, std::u16string_view op, std::u16string_view version);

    void VisitGlobalCode(syntax::ast::GlobalCode& x) override;
    void VisitNamespaceDecl(syntax::ast::NamespaceDecl& x) override;
    void VisitNamedTypeDecl(syntax::ast::NamedTypeDecl& x) override;
    void VisitTypeDecl(syntax::ast::TypeDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitPropertyDecl(syntax::ast::PropertyDecl& x) override;
    void VisitFieldDeclList(syntax::ast::FieldDeclList& x) override;
    void VisitFieldDecl(syntax::ast::FieldDecl& x) override;
    void VisitConstDeclList(syntax::ast::ConstDeclList& x) override;
    void VisitConstantDecl(syntax::ast::ConstantDecl& x) override;
    void VisitGlobalConstantDecl(syntax::ast::GlobalConstantDecl& x) override;
    void VisitEnumCaseDecl(syntax::ast::EnumCaseDecl& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitSwitchStmt(syntax::ast::SwitchStmt& x) override;
    void VisitMatchEx(syntax::ast::MatchEx& x) override;
    void VisitBinaryEx(syntax::ast::BinaryEx& x) override;
    void VisitItemUse(syntax::ast::ItemUse& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
    void VisitArrayEx(syntax::ast::ArrayEx& x) override;
    void VisitUnaryEx(syntax::ast::UnaryEx& x) override;
    void VisitNewEx(syntax::ast::NewEx& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitFormalParam(syntax::ast::FormalParam& x) override;
    void VisitClassTypeRef(syntax::ast::ClassTypeRef& x) override;
    void VisitReservedTypeRef(syntax::ast::ReservedTypeRef& x) override;
    void VisitNullableTypeRef(syntax::ast::NullableTypeRef& x) override;
    void VisitMultipleTypeRef(syntax::ast::MultipleTypeRef& x) override;
    void VisitIntersectionTypeRef(syntax::ast::IntersectionTypeRef& x) override;
    void VisitAttribute(syntax::ast::AttributeElement& x) override;

    /// The modifier order PSR-12 asks for (inheritance, visibility, set
    /// visibility, storage). Answers yes when in order and nothing is to be
    /// added; otherwise `fixed` is the reordered text, or none when the text
    /// holds a comment.
    static bool ModifiersAreInOrder(std::u16string_view text, std::optional<std::u16string>& fixed, bool& hasVisibility,
                                    bool addVisibility);
    /// The autoload rule of a file's composer.json against the named types the
    /// file declares: a PSR-4 file named after none of them, inside the rule's
    /// namespace, reports where the class or the file should go. Any failure
    /// of the lookup means no report.
    static void CheckPsrClassNameMissmatch(const project::IComposerNodesCollection& composer,
                                           std::u16string_view filePath,
                                           std::span<syntax::ast::TypeDecl* const> declaredTypes,
                                           const std::function<void(CommonError)>& report);
    /// The union as PHP would accept it: void and never left out, mixed alone,
    /// true, false and null last.
    static std::u16string UnionToString(const syntax::ast::MultipleTypeRef& x);

protected:
    virtual void CheckUnsetCast(syntax::ast::UnaryEx& x);
    virtual void CheckItemUseWithCurlyBraces(syntax::ast::ItemUse& x);
    virtual void CheckBinaryEx(syntax::ast::BinaryEx& x);
    virtual void CheckImplicitNullableParameter(syntax::ast::FormalParam& x);
    virtual void CheckSignature(const syntax::ast::Signature& signature);
    virtual void CheckSimpleFunctionCall(syntax::ast::DirectFcnCall& x);
    /// Every call of a chain `a()->b()->c()`, which the walk visits in a loop.
    virtual void CheckDirectCall(syntax::ast::DirectFcnCall&) {}

    /// The file's text, empty when the unit keeps none.
    std::u16string_view Text() const noexcept { return text_ ? std::u16string_view(*text_) : std::u16string_view(); }
    /// `length` characters from `start`, cut at the end of the text.
    syntax::Span FixedSpan(int32_t start, int32_t length) const;
    /// The source between two offsets; empty when they do not lie in the text.
    std::u16string_view Between(int32_t start, int32_t end) const;

    void CheckConstantExpression(syntax::ast::LangElement* expression);
    void CheckPCREPattern(syntax::ast::Expression* expression);
    void HandlePcreParseError(syntax::ast::Expression* expression, std::u16string message,
                              std::optional<int32_t> offset);

private:
    void CheckModifiers(syntax::Span range, std::u16string_view text);
    void CheckModifierRange(syntax::Span range, bool trimAmpersands, const syntax::ast::TypeMemberDecl* declaration);
    void CheckParameterType(syntax::ast::FormalParam& x);
    void CheckAttributeClass(const syntax::ast::TypeRef* type);
    void CheckDuplicitKeys(const syntax::ast::ArrayEx& x);
    void CheckEnum(const syntax::ast::TypeDecl& x);
    void CheckNamespaceMustBeTheOnlyStatement(const syntax::ast::GlobalCode& x);

    std::shared_ptr<controlflow::ClassRefGraph> graph_;
    std::vector<CommonError>* errors_ = nullptr;
    std::shared_ptr<const std::u16string> text_;
    int32_t namedTypes_ = 0;
    bool reportUnknown_;
    bool namespaceSeen_ = false;
};

} // namespace quorvale::php::nodes::validation

// The semantic model's node factory: builds the tree as the basic factory
// does and, while it builds, records what the file declares, sets the unit's
// flags and reports the declaration errors PHP reports at compile time.
#pragma once

#include "nodes/ConstantDeclarationInfo.h"
#include "nodes/SemanticSourceUnit.h"
#include "parser/BasicNodesFactory.h"
#include "syntax/LanguageFeatures.h"
#include "types/errors/CommonError.h"
#include "types/errors/ErrorSink.h"

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_set>
#include <vector>

namespace quorvale::php::nodes {

/// Used for one parse by one thread; its records are moved into the unit by
/// `AstHelpers::FinalizeSourceUnitProperties`.
class PhpNodesFactory final : public syntax::BasicNodesFactory {
public:
    using ErrorSink = controlflow::analysis::errors::ErrorSink;
    using NodeList = syntax::NodeList;
    using TypeRefList = syntax::TypeRefList;

    /// A member of a class as the duplicate checks see it: its kind and its
    /// name, compared ordinally.
    struct MemberKey {
        std::type_index Kind;
        /// A view of the member's name in the tree.
        std::u16string_view Name;
        friend bool operator==(const MemberKey& a, const MemberKey& b) noexcept {
            return a.Kind == b.Kind && a.Name == b.Name;
        }
    };
    struct MemberKeyHash {
        std::size_t operator()(const MemberKey& key) const noexcept {
            return key.Kind.hash_code() * 31 + std::hash<std::u16string_view>()(key.Name);
        }
    };

    /// A null sink is an argument-null error naming "errorsink".
    PhpNodesFactory(SemanticSourceUnit* unit, ErrorSink* errors, syntax::LanguageFeatures features);

    /// Whether `Name::class` of the view classes of the Laravel support is
    /// answered; false until the framework support installs its test.
    using ViewClassTest = std::function<bool(const syntax::QualifiedName&)>;
    static void SetIsViewClass(ViewClassTest test);
    static bool IsViewClass(const syntax::QualifiedName& name);

    // The four option flags; all set for a unit of `AstHelpers::CreateUnit`.
    /// Literals keep their source text.
    bool KeepLiteralText = true;
    /// Interpolated `${...}` expressions keep their wrapper node.
    bool KeepEncapsedWrappers = true;
    bool BaseOption1 = true;
    bool BaseOption2 = true;

    SemanticSourceUnit* Unit() const noexcept { return unit_; }
    syntax::IErrorSink<syntax::Span>* CheckingErrorSink() const override { return errors_; }
    void AddFlag(int32_t flag) noexcept { unit_->AddFlag(flag); }

    // What the file declares, in order of creation.
    std::vector<syntax::ast::FunctionDecl*>& Functions() noexcept { return functions_; }
    std::vector<syntax::ast::TypeDecl*>& Types() noexcept { return types_; }
    std::vector<syntax::ast::LambdaFunctionExpr*>& Lambdas() noexcept { return lambdas_; }
    std::vector<ConstantDeclarationInfo>& Constants() noexcept { return constants_; }
    const std::vector<syntax::PHPDocBlock*>& PhpDocBlocks() const noexcept { return docBlocks_; }

    /// The last recorded doc block whose extent holds the position.
    syntax::PHPDocBlock* TryGetDocBlockAt(int32_t position) const;
    /// Attaches that doc block to the element; a negative position is an
    /// argument-out-of-range error naming "start".
    bool TryAssociateDocBlockAt(syntax::ast::LangElement* element, int32_t position);
    /// Removes the remembered `func_get_args` family calls inside the span;
    /// whether there was one.
    bool GetAndCleanFuncGetArgsAt(syntax::Span span);

    syntax::ast::LangElement* GlobalCode(syntax::Span span, NodeList statements,
                                         syntax::NamingContext* context) override;
    syntax::ast::LangElement* Declare(syntax::Span span, NodeList declarations,
                                      syntax::ast::LangElement* statement) override;
    syntax::ast::LangElement* Function(syntax::Span span, bool conditional, bool byReference,
                                       syntax::PhpMemberAttributes attributes, syntax::ast::TypeRef* returnType,
                                       syntax::Name name, syntax::Span nameSpan, NodeList typeParameters,
                                       NodeList formalParameters, syntax::Span parametersSpan,
                                       syntax::ast::LangElement* body) override;
    syntax::ast::LangElement* Lambda(syntax::Span span, syntax::Span headingSpan, bool byReference,
                                     syntax::ast::TypeRef* returnType, NodeList formalParameters,
                                     syntax::Span parametersSpan, NodeList lexicalVariables,
                                     syntax::ast::LangElement* body) override;
    syntax::ast::LangElement* ArrowFunc(syntax::Span span, syntax::Span headingSpan, bool byReference,
                                        syntax::ast::TypeRef* returnType, NodeList formalParameters,
                                        syntax::Span parametersSpan, syntax::ast::LangElement* expression) override;
    syntax::ast::LangElement* Type(syntax::Span span, syntax::Span headingSpan, bool conditional,
                                   syntax::PhpMemberAttributes attributes, syntax::Name name, syntax::Span nameSpan,
                                   NodeList typeParameters, syntax::ast::TypeRef* baseClass, TypeRefList implements,
                                   NodeList members, syntax::Span bodySpan) override;
    syntax::ast::LangElement* Method(syntax::Span span, bool byReference, syntax::PhpMemberAttributes attributes,
                                     syntax::ast::TypeRef* returnType, syntax::Span returnTypeSpan,
                                     std::u16string_view name, syntax::Span nameSpan, NodeList typeParameters,
                                     NodeList formalParameters, syntax::Span parametersSpan,
                                     std::span<const syntax::ast::ActualParam> baseCtorParams,
                                     syntax::ast::LangElement* body) override;
    syntax::ast::LangElement* DeclList(syntax::Span span, syntax::PhpMemberAttributes attributes, NodeList declarations,
                                       syntax::ast::TypeRef* type) override;
    syntax::ast::LangElement* Foreach(syntax::Span span, syntax::ast::LangElement* enumeree,
                                      syntax::ast::ForeachVar* key, syntax::ast::ForeachVar* value,
                                      syntax::ast::LangElement* body) override;
    syntax::ast::LangElement* Assignment(syntax::Span span, syntax::ast::LangElement* target,
                                         syntax::ast::LangElement* value, syntax::ast::Operations operation) override;
    syntax::ast::LangElement* EncapsedExpression(syntax::Span span, syntax::ast::LangElement* expression,
                                                 syntax::Tokens openDelimiter) override;
    syntax::ast::LangElement* StringEncapsedExpression(syntax::Span span, syntax::ast::LangElement* expression,
                                                       syntax::Tokens openDelimiter) override;
    syntax::ast::TypeRef* AnonymousTypeReference(syntax::Span span, syntax::Span headingSpan, bool conditional,
                                                 syntax::PhpMemberAttributes attributes, NodeList typeParameters,
                                                 syntax::ast::TypeRef* baseClass, TypeRefList implements,
                                                 NodeList members, syntax::Span bodySpan) override;
    syntax::ast::LangElement* PseudoConstUse(syntax::Span span, syntax::ast::PseudoConstUseTypes kind) override;
    syntax::ast::LangElement* ClassConstUse(syntax::Span span, syntax::ast::TypeRef* type, syntax::Name name,
                                            syntax::Span nameSpan) override;
    syntax::ast::LangElement* Call(syntax::Span span, const syntax::TranslatedQualifiedName& name,
                                   const syntax::ast::CallSignature& signature,
                                   syntax::ast::LangElement* object) override;
    syntax::ast::LangElement* Call(syntax::Span span, syntax::Name name, syntax::Span nameSpan,
                                   const syntax::ast::CallSignature& signature, syntax::ast::TypeRef* type) override;
    syntax::ast::LangElement* Literal(syntax::Span span, const syntax::ast::LiteralValue& value,
                                      std::u16string_view sourceText) override;
    syntax::ast::LangElement* Literal(syntax::Span span, int64_t value, std::u16string_view sourceText) override;
    syntax::ast::LangElement* Literal(syntax::Span span, double value, std::u16string_view sourceText) override;
    syntax::PHPDocBlock* CreateDocBlock(syntax::Span span, std::u16string_view text) override;

protected:
    bool LinksEveryParent() const noexcept override { return true; }

private:
    using MemberKeySet = std::unordered_set<MemberKey, MemberKeyHash>;

    /// Drops the source text the base factory kept when it is not wanted:
    /// the option is off, or the text is a single decimal digit.
    syntax::ast::LangElement* KeepSourceText(syntax::ast::LangElement* literal, std::u16string_view sourceText);

    /// The parameters with a synthetic variadic one appended when the routine
    /// calls a `func_get_args` family function and its last one is not variadic.
    NodeList AdjustFormalParams(syntax::Span span, NodeList parameters);

    // Declaration checks.
    void ReportLegacy(syntax::Span span, const syntax::ErrorInfo& info,
                      std::initializer_list<std::u16string_view> args);
    void Report(const std::shared_ptr<const controlflow::analysis::errors::ErrorInfo>& info, syntax::Span span,
                std::vector<std::u16string> args = {});
    void CheckSignature(syntax::ast::NodeArray<syntax::ast::FormalParam> parameters, bool isConstructor);
    void CheckType(syntax::ast::TypeDecl& type, std::u16string_view typeName, syntax::Span nameSpan);
    void CheckMethod(syntax::ast::TypeDecl& type, std::u16string_view typeName, syntax::ast::MethodDecl& method,
                     MemberKeySet& keys);
    void CheckMagicMethod(syntax::ast::TypeDecl& type, std::u16string_view typeName, syntax::ast::MethodDecl& method,
                          MemberKeySet& keys);
    void CheckConstructorPromotion(syntax::ast::TypeDecl& type, std::u16string_view typeName,
                                   syntax::ast::MethodDecl& method, MemberKeySet& keys);
    void CheckPropertyType(syntax::ast::TypeRef* type);
    void CheckDuplicates();

    SemanticSourceUnit* unit_;
    ErrorSink* errors_;
    syntax::LanguageFeatures features_;
    std::vector<syntax::PHPDocBlock*> docBlocks_;
    std::vector<syntax::ast::DirectFcnCall*> funcGetArgs_;
    std::vector<syntax::ast::FunctionDecl*> functions_;
    std::vector<syntax::ast::TypeDecl*> types_;
    std::vector<syntax::ast::LambdaFunctionExpr*> lambdas_;
    std::vector<ConstantDeclarationInfo> constants_;
};

} // namespace quorvale::php::nodes

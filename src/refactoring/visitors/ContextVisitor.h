// The base of every refactoring visitor: the walk's context (file, routine,
// namespace, type, global variables) and the resolution of names to classes.
#pragma once

#include "refactoring/ITypeProvider.h"
#include "refactoring/MatchKind.h"
#include "syntax/NamingContext.h"
#include "syntax/NodeKind.h"
#include "syntax/QualifiedName.h"
#include "syntax/TreeVisitor.h"
#include "syntax/VariableName.h"
#include "types/nodes/FrameworkInterfaces.h"

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

namespace quorvale::php::nodes {
class GlobalCodeNode;
}

namespace quorvale::php::refactoring::visitors {

/// One walk at a time per instance: a walk started while another runs, on
/// any thread, fails with an invalid-operation error and leaves the running
/// walk alone. The context fields and the pooled sets are cleared on every
/// way out of a walk, exceptions included. Deep trees are walked through the
/// large-stack hops of `TreeVisitor::VisitElement`.
class ContextVisitor : public syntax::TreeVisitor, public nodes::frameworks::IWellKnownSemanticProvider {
public:
    using QualifiedName = syntax::QualifiedName;
    using NameList = std::vector<QualifiedName>;
    using NameSet = std::unordered_set<QualifiedName>;
    using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

    ~ContextVisitor() override;

    /// Walks one file; `file` defaults to the node the semantic model keeps
    /// for `root`.
    void VisitGlobalCode(syntax::ast::GlobalCode& root) override;
    void VisitGlobalCode(syntax::ast::GlobalCode& root, const nodes::GlobalCodeNode* file);
    /// Walks one subtree of `file`'s tree, with the namespace and type that
    /// enclose it as the context; under the same one-walk rule.
    void VisitSubtree(syntax::ast::LangElement& scope, const nodes::GlobalCodeNode* file);

    void VisitNamespaceDecl(syntax::ast::NamespaceDecl& x) override;
    void VisitGlobalStmt(syntax::ast::GlobalStmt& x) override;
    void VisitTypeDecl(syntax::ast::TypeDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitPropertyHookDecl(syntax::ast::PropertyHookDecl& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitFormalParam(syntax::ast::FormalParam& x) override;

    /// The naming context of the current namespace, else of the file.
    const syntax::NamingContext& NamingContext() const;
    /// Whether `name` is global at the current point of the walk.
    bool IsGlobalVariable(const syntax::VariableName& name) const;
    /// The nearest function-like element strictly above `element`, or null.
    static const syntax::ast::LangElement* ParentScope(const syntax::ast::LangElement* element);

    /// `self`, `static` and `parent` resolved against the current type.
    QualifiedName ToFullName(const QualifiedName& name) const;
    NameList ToFullName(const syntax::ast::TypeRef* type) const;
    NameList ToFullName(const syntax::ast::Expression* expression) const;
    /// Type references, class-name strings, `X::class` and expressions;
    /// nothing for other elements.
    std::optional<NameList> ToFullNameOf(const syntax::ast::LangElement* element) const;

    /// Whether a string may name the function or class `name`: `None` or
    /// `Possible`, never `Definite`.
    static MatchKind StringMatches(std::u16string_view text, const QualifiedName& name);
    /// The target class against the classes an element may have.
    MatchKind TypeNameMatches(const QualifiedName& target, std::span<const QualifiedName> candidates, bool exact) const;
    /// Whether a member declared by one of `declaring` is the member the
    /// candidates' classes use.
    MatchKind TypeNameMatches(const NameSet& declaring, std::span<const QualifiedName> candidates, bool exact,
                              const MemberDescriptor& member) const;

    /// A PHPUnit data-provider attribute whose method name is a literal.
    static bool IsDataProviderAttribute(const syntax::ast::AttributeElement& attribute,
                                        const syntax::ast::StringLiteral*& literal);

    /// What the literal names, among the kinds of `mask`.
    bool TryResolveSymbol(const syntax::ast::StringLiteral& literal, NodeKind& kind,
                          const syntax::ast::LangElement*& symbol, NodeKind mask) const;
    bool TryResolveSymbol(const syntax::ast::StringLiteral& literal, NodeKind& kind,
                          const syntax::ast::LangElement*& symbol) const override;

protected:
    explicit ContextVisitor(const ITypeProvider* typeProvider) noexcept : typeProvider_(typeProvider) {}

    const ITypeProvider* TypeProvider() const noexcept { return typeProvider_; }
    const nodes::GlobalCodeNode* CurrentFile() const noexcept { return currentFile_; }
    const syntax::ast::LangElement* CurrentRoutine() const noexcept { return currentRoutine_; }
    const syntax::ast::NamespaceDecl* CurrentNamespace() const noexcept { return currentNamespace_; }
    const syntax::ast::TypeDecl* CurrentType() const noexcept { return currentType_; }
    /// The file's syntax root during a walk, else null.
    const syntax::ast::GlobalCode* CurrentRoot() const noexcept { return currentRoot_; }
    /// The scope a type question is asked in: the routine, else the file.
    const syntax::ast::LangElement* TypeScope() const;
    /// The qualified name of the current type; empty outside one.
    QualifiedName CurrentTypeName() const;
    /// Visits the doc comment of an element through `VisitElement`.
    void VisitDocComment(syntax::ast::LangElement& element);

private:
    using VariableSet = std::unordered_set<syntax::VariableName>;
    class RoutineScope;
    class WalkGuard;

    const ITypeProvider* typeProvider_;
    const nodes::GlobalCodeNode* currentFile_ = nullptr;
    const syntax::ast::GlobalCode* currentRoot_ = nullptr;
    const syntax::ast::LangElement* currentRoutine_ = nullptr;
    const syntax::ast::NamespaceDecl* currentNamespace_ = nullptr;
    const syntax::ast::TypeDecl* currentType_ = nullptr;
    /// One pooled set per routine scope being walked.
    std::vector<std::unique_ptr<VariableSet>> globalScopes_;
    std::atomic<int> busy_{0};
};

} // namespace quorvale::php::refactoring::visitors

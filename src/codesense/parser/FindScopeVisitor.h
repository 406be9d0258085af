// The scope around a caret, found by a walk over the file's syntax tree.
#pragma once

#include "syntax/Alias.h"
#include "syntax/PropertyObject.h"
#include "syntax/QualifiedName.h"
#include "syntax/TreeVisitor.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::controlflow::analysis {
class IRoutine;
}

namespace quorvale::php::codesense::parser {

/// One alias that a producer of trees adds to a file's own use aliases.
struct ExtraNamingAlias {
    syntax::AliasKind Kind = syntax::AliasKind::Type;
    syntax::Name Name;
    syntax::QualifiedName Target;
};

/// The extra aliases attached to a file's `GlobalCode` as a property (keyed
/// by this type); whoever attaches them keeps them alive with the tree.
class ExtraNamingAliases final : public syntax::PropertyObject {
public:
    std::vector<ExtraNamingAlias> Aliases;
};

class FindScopeVisitor final : public syntax::TreeVisitor {
public:
    struct Scope {
        /// Global code, a function, a method, a property hook or a closure.
        std::shared_ptr<const controlflow::analysis::IRoutine> Routine;
        const syntax::ast::TypeDecl* TypeDecl = nullptr;
        /// A property without hooks, or the hooked property.
        const syntax::ast::FieldDecl* PropertyDecl = nullptr;
        const syntax::ast::PropertyDecl* HookedProperty = nullptr;
        const syntax::NamingContext* Naming = nullptr;
        /// Owns `Naming` when extra aliases were merged into it.
        std::shared_ptr<const syntax::NamingContext> MergedNaming;
    };

    /// A null tree gives the empty scope.
    static Scope FindScope(const syntax::ast::GlobalCode* globalCode, int32_t position);

    void VisitGlobalCode(syntax::ast::GlobalCode& x) override;
    void VisitBlockStmt(syntax::ast::BlockStmt& x) override;
    void VisitNamespaceDecl(syntax::ast::NamespaceDecl& x) override;
    void VisitNamedTypeDecl(syntax::ast::NamedTypeDecl& x) override;
    void VisitAnonymousTypeDecl(syntax::ast::AnonymousTypeDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitFieldDecl(syntax::ast::FieldDecl& x) override;
    void VisitPropertyDecl(syntax::ast::PropertyDecl& x) override;
    void VisitPropertyHookDecl(syntax::ast::PropertyHookDecl& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;

private:
    explicit FindScopeVisitor(int32_t position) noexcept : position_(position) {}
    bool Inside(syntax::Span span) const noexcept;
    bool InDocComment(const syntax::ast::LangElement& element) const;
    /// Visits the statements or members that can hold the position.
    template <class Range>
    void VisitHolding(const Range& elements);
    void VisitType(syntax::ast::TypeDecl& x);
    void AddExtraAliases(const syntax::ast::GlobalCode& root);

    int32_t position_;
    Scope scope_;
};

} // namespace quorvale::php::codesense::parser

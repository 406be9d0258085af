// The analysis view of the syntax nodes that have a body: global code,
// functions, methods, property hooks and closures. Each wrapper holds its
// syntax node (none is copied) and answers self, parent and templates the
// way the code inside it sees them.
#pragma once

#include "syntax/NamingContext.h"
#include "syntax/QualifiedName.h"
#include "types/IRoutine.h"
#include "types/TypeContextExtensions.h"

#include <memory>
#include <optional>
#include <span>

namespace quorvale::php::syntax {
class SourceUnit;
}

namespace quorvale::php::syntax::ast {
class FormalParam;
class FunctionDecl;
class GlobalCode;
class LambdaFunctionExpr;
class MethodDecl;
class PropertyHookDecl;
class Statement;
class TypeDecl;
class TypeRef;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::controlflow::analysis {

/// What every routine wrapper answers besides `IRoutine`.
class RoutineBase : public IRoutine {
public:
    using TypeRefMask = nodes::typeref::TypeRefMask;

    const syntax::ast::LangElement* Element() const override = 0;
    /// The declared return type, or null.
    virtual const syntax::ast::TypeRef* ReturnType() const { return nullptr; }
    /// The source unit of the routine's file, or null.
    const syntax::SourceUnit* SourceUnit() const;
    /// The name shown for the routine: "{main}", the function's qualified
    /// name, the member's name or "Lambda".
    virtual syntax::QualifiedName Name() const = 0;
    /// The formal parameters; empty for global code.
    virtual std::span<syntax::ast::FormalParam* const> Signature() const { return {}; }
    /// The statements the routine's graph is built from: a block's
    /// statements, or the one statement standing for an expression body.
    virtual std::span<syntax::ast::Statement* const> Statements() const;
    /// The class that replaces the body's class scope; only closures bound
    /// by `Closure::bind` have one.
    virtual std::optional<syntax::QualifiedName> NewScope() const { return std::nullopt; }
    const nodes::tables::ITableType* TypeCtx() const override { return nullptr; }
    bool IsStatic() const override { return false; }

    TypeRefMask GetSelfTypeRef(typeref::TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(typeref::TypeRefContext& table) const override;
    bool TryGetTypeArgument(typeref::TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

protected:
    explicit RoutineBase(const syntax::ast::LangElement* element) : typeContext_(element) {}
    /// The type context of the routine's element.
    const typeref::TypeContextExtensions::TypeContext& ElementTypeContext() const noexcept { return typeContext_; }

private:
    typeref::TypeContextExtensions::TypeContext typeContext_;
};

class GlobalCodeRoutine final : public RoutineBase {
public:
    explicit GlobalCodeRoutine(const syntax::ast::GlobalCode& root);
    RoutineKind Kind() const override { return RoutineKind::GlobalCode; }
    const syntax::ast::LangElement* Element() const override;
    const syntax::NamingContext* NamingCtx() const override;
    const syntax::ast::LangElement* Body() const override;
    /// From 0 over the whole text.
    syntax::Span BodySpan() const override;
    syntax::QualifiedName Name() const override;
    std::span<syntax::ast::Statement* const> Statements() const override;

private:
    const syntax::ast::GlobalCode& root_;
};

class FunctionDeclRoutine final : public RoutineBase {
public:
    explicit FunctionDeclRoutine(const syntax::ast::FunctionDecl& function);
    RoutineKind Kind() const override { return RoutineKind::Function; }
    const syntax::ast::LangElement* Element() const override;
    const syntax::NamingContext* NamingCtx() const override;
    const syntax::ast::LangElement* Body() const override;
    syntax::Span BodySpan() const override;
    const syntax::ast::TypeRef* ReturnType() const override;
    syntax::QualifiedName Name() const override;
    std::span<syntax::ast::FormalParam* const> Signature() const override;
    const syntax::ast::FunctionDecl& Function() const noexcept { return function_; }

private:
    const syntax::ast::FunctionDecl& function_;
};

/// A routine declared inside a type: a method or a property hook.
class TypeMemberRoutine : public RoutineBase {
public:
    /// The declaration of the containing type, or null.
    const syntax::ast::TypeDecl* ContainingType() const noexcept { return containingType_; }
    /// The declaring type as the tables see it, when the caller gave one.
    const nodes::tables::ITableType* TypeCtx() const override { return tableType_; }
    const syntax::NamingContext* NamingCtx() const override;

protected:
    TypeMemberRoutine(const syntax::ast::LangElement& member, const nodes::tables::ITableType* tableType);

private:
    const syntax::ast::TypeDecl* containingType_;
    const nodes::tables::ITableType* tableType_;
};

class MethodDeclRoutine final : public TypeMemberRoutine {
public:
    explicit MethodDeclRoutine(const syntax::ast::MethodDecl& method,
                               const nodes::tables::ITableType* tableType = nullptr);
    RoutineKind Kind() const override { return RoutineKind::Method; }
    bool IsStatic() const override;
    const syntax::ast::LangElement* Element() const override;
    /// Null for an abstract method.
    const syntax::ast::LangElement* Body() const override;
    syntax::Span BodySpan() const override;
    const syntax::ast::TypeRef* ReturnType() const override;
    syntax::QualifiedName Name() const override;
    std::span<syntax::ast::FormalParam* const> Signature() const override;
    const syntax::ast::MethodDecl& Method() const noexcept { return method_; }

private:
    const syntax::ast::MethodDecl& method_;
};

class PropertyHookRoutine final : public TypeMemberRoutine {
public:
    explicit PropertyHookRoutine(const syntax::ast::PropertyHookDecl& hook,
                                 const nodes::tables::ITableType* tableType = nullptr);
    RoutineKind Kind() const override { return RoutineKind::PropertyHook; }
    const syntax::ast::LangElement* Element() const override;
    /// The hook's block or its `=>` expression; null for `get;`.
    const syntax::ast::LangElement* Body() const override;
    syntax::Span BodySpan() const override;
    /// "get" or "set".
    syntax::QualifiedName Name() const override;
    std::span<syntax::ast::FormalParam* const> Signature() const override;
    /// A `=>` body is one return statement of its expression.
    std::span<syntax::ast::Statement* const> Statements() const override;
    const syntax::ast::PropertyHookDecl& Hook() const noexcept { return hook_; }

private:
    const syntax::ast::PropertyHookDecl& hook_;
    std::unique_ptr<syntax::ast::Statement> expressionBody_;
    syntax::ast::Statement* expressionBodyList_[1] = {nullptr};
};

/// A closure or arrow function, seen from the routine that contains it.
class LambdaRoutine final : public RoutineBase {
public:
    LambdaRoutine(const syntax::ast::LambdaFunctionExpr& lambda, std::shared_ptr<const IRoutine> parent);
    RoutineKind Kind() const override { return RoutineKind::Lambda; }
    bool IsStatic() const override;
    const nodes::tables::ITableType* TypeCtx() const override;
    const syntax::NamingContext* NamingCtx() const override;
    const syntax::ast::LangElement* Element() const override;
    const syntax::ast::LangElement* Body() const override;
    syntax::Span BodySpan() const override;
    const syntax::ast::TypeRef* ReturnType() const override;
    syntax::QualifiedName Name() const override;
    std::span<syntax::ast::FormalParam* const> Signature() const override;
    /// An arrow function's body is one statement: the expression statement
    /// of a `throw`, else a return of the expression.
    std::span<syntax::ast::Statement* const> Statements() const override;
    std::optional<syntax::QualifiedName> NewScope() const override { return newScope_; }
    const std::shared_ptr<const IRoutine>& ParentRoutine() const noexcept { return parent_; }

    /// The scope a `Closure::bind($closure, $to, <scope>)` around the closure
    /// gives it: `X::class` or a string naming the class.
    static std::optional<syntax::QualifiedName> FindNewScope(const syntax::ast::LambdaFunctionExpr& lambda);

private:
    const syntax::ast::LambdaFunctionExpr& lambda_;
    std::shared_ptr<const IRoutine> parent_;
    std::optional<syntax::QualifiedName> newScope_;
    std::unique_ptr<syntax::ast::Statement> expressionBody_;
    syntax::ast::Statement* expressionBodyList_[1] = {nullptr};
};

} // namespace quorvale::php::controlflow::analysis

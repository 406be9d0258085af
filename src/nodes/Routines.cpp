/*
 * Gives functions, methods, property hooks, closures and global code one common view of their
 * body, statements, signature and naming. Self, parent and type argument lookups go to the type
 * context kept in RoutineBase. Hooks and arrow functions with an expression body build a statement
 * around it in the constructor, so callers can treat it like a block. A closure takes its class
 * and naming from its parent routine. Statement spans point into the tree or the wrapper, so both
 * must outlive their use.
 */
#include "nodes/Routines.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ExpressionValue.h"
#include "types/NameUtils.h"

namespace quorvale::php::controlflow::analysis {

namespace {

using namespace syntax::ast;

syntax::Span SpanOf(const LangElement* element) {
    // A routine without a body, such as an abstract method, gets the invalid span instead of a
    // null access.
    return element ? element->Span() : syntax::Span::Invalid();
}

const syntax::NamingContext& EmptyNaming() {
    static const syntax::NamingContext empty;
    return empty;
}

std::span<Statement* const> StatementsOf(const LangElement* body) {
    // A body that is not a block gives an empty span, which is why expression bodies need their
    // own Statements overrides.
    if (const auto* block = NodeCast<BlockStmt>(body))
        return block->Statements();
    return {};
}

bool IsName(const syntax::Name& name, std::u16string_view expected) {
    return text::EqualsIgnoreCase(name.Value().View(), expected);
}

} // namespace

std::span<Statement* const> RoutineBase::Statements() const {
    return StatementsOf(Body());
}

const syntax::SourceUnit* RoutineBase::SourceUnit() const {
    const LangElement* element = Element();
    return element ? element->ContainingSourceUnit() : nullptr;
}

nodes::typeref::TypeRefMask RoutineBase::GetSelfTypeRef(typeref::TypeRefContext& table) const {
    return typeContext_.GetSelfTypeRef(table);
}

nodes::typeref::TypeRefMask RoutineBase::GetParentTypeRef(typeref::TypeRefContext& table) const {
    return typeContext_.GetParentTypeRef(table);
}

bool RoutineBase::TryGetTypeArgument(typeref::TypeRefContext& table, const syntax::Name& templateName,
                                     const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const {
    return typeContext_.TryGetTypeArgument(table, templateName, callSite, mask);
}

// Global code.

GlobalCodeRoutine::GlobalCodeRoutine(const GlobalCode& root) : RoutineBase(&root), root_(root) {}

const LangElement* GlobalCodeRoutine::Element() const {
    return &root_;
}

const syntax::NamingContext* GlobalCodeRoutine::NamingCtx() const {
    const syntax::SourceUnit* unit = root_.SourceUnit();
    // Falls back on a missing unit and on a unit without global naming, so the caller gets a
    // usable context, not null.
    const syntax::NamingContext* naming = unit ? unit->GlobalNaming() : nullptr;
    return naming ? naming : &EmptyNaming();
}

const LangElement* GlobalCodeRoutine::Body() const {
    return &root_;
}

std::span<Statement* const> GlobalCodeRoutine::Statements() const {
    return root_.Statements();
}

syntax::Span GlobalCodeRoutine::BodySpan() const {
    // Global code covers the unit's code from offset 0, not just the span of its statements. A
    // unit of another kind, or none, falls back on the end offset of the root node.
    const auto* unit = dynamic_cast<const syntax::CodeSourceUnit*>(root_.SourceUnit());
    auto length = static_cast<int64_t>(unit ? unit->CodeLength() : root_.Span().End());
    // The length is held in 64 signed bits so that a negative end offset is caught here instead of
    // giving a span that ends before it starts.
    if (length < 0)
        throw ArgumentOutOfRangeException("length");
    return syntax::Span(0, static_cast<int32_t>(length));
}

syntax::QualifiedName GlobalCodeRoutine::Name() const {
    // Braces cannot occur in a PHP identifier, so this name never collides with a declared
    // function.
    return syntax::QualifiedName(syntax::Name(u"{main}"));
}

// Functions.

FunctionDeclRoutine::FunctionDeclRoutine(const FunctionDecl& function) : RoutineBase(&function), function_(function) {}

const LangElement* FunctionDeclRoutine::Element() const {
    return &function_;
}

const syntax::NamingContext* FunctionDeclRoutine::NamingCtx() const {
    return &NameUtils::GetNamingContext(&function_);
}

const LangElement* FunctionDeclRoutine::Body() const {
    return function_.Body();
}

syntax::Span FunctionDeclRoutine::BodySpan() const {
    return SpanOf(function_.Body());
}

std::span<FormalParam* const> FunctionDeclRoutine::Signature() const {
    return function_.Signature().Parameters;
}

const TypeRef* FunctionDeclRoutine::ReturnType() const {
    return function_.ReturnType();
}

syntax::QualifiedName FunctionDeclRoutine::Name() const {
    // The declared name alone lacks its namespace, so the enclosing declaration is looked up: f in
    // namespace App needs both parts.
    return NameUtils::MakeQualifiedName(function_.Name().Name(), LookupContainingElement<NamespaceDecl>(&function_));
}

// Type members.

TypeMemberRoutine::TypeMemberRoutine(const LangElement& member, const nodes::tables::ITableType* tableType)
    : RoutineBase(&member), containingType_(LookupContainingElement<TypeDecl>(member.ContainingElement())),
      tableType_(tableType) {}

const syntax::NamingContext* TypeMemberRoutine::NamingCtx() const {
    // The enclosing type's naming comes first; a member outside a type declaration uses its own
    // place in the tree.
    if (containingType_)
        return &NameUtils::GetNamingContext(containingType_);
    return &NameUtils::GetNamingContext(Element());
}

MethodDeclRoutine::MethodDeclRoutine(const MethodDecl& method, const nodes::tables::ITableType* tableType)
    : TypeMemberRoutine(method, tableType), method_(method) {}

bool MethodDeclRoutine::IsStatic() const {
    return (method_.Modifiers() & syntax::PhpMemberAttributes::Static) == syntax::PhpMemberAttributes::Static;
}

const LangElement* MethodDeclRoutine::Element() const {
    return &method_;
}

const LangElement* MethodDeclRoutine::Body() const {
    return method_.Body();
}

syntax::Span MethodDeclRoutine::BodySpan() const {
    return SpanOf(method_.Body());
}

std::span<FormalParam* const> MethodDeclRoutine::Signature() const {
    return method_.Signature().Parameters;
}

const TypeRef* MethodDeclRoutine::ReturnType() const {
    return method_.ReturnType();
}

syntax::QualifiedName MethodDeclRoutine::Name() const {
    return syntax::QualifiedName(method_.Name());
}

PropertyHookRoutine::PropertyHookRoutine(const PropertyHookDecl& hook, const nodes::tables::ITableType* tableType)
    : TypeMemberRoutine(hook, tableType), hook_(hook) {
    // A hook such as get => 1 has an expression for a body. It is wrapped as return 1, so
    // Statements shows one statement as it would for a block.
    if (auto* expression = NodeCast<Expression>(hook.Body())) {
        expressionBody_ = std::make_unique<JumpStmt>(expression->Span(), JumpStmt::Types::Return, expression);
        // The new statement is not part of the parsed tree, so its parent is set by hand; a climb
        // from it then reaches the hook.
        expressionBody_->SetContainingElement(const_cast<PropertyHookDecl*>(&hook));
        expressionBodyList_[0] = expressionBody_.get();
    }
}

std::span<FormalParam* const> PropertyHookRoutine::Signature() const {
    return hook_.Signature().Parameters;
}

std::span<Statement* const> PropertyHookRoutine::Statements() const {
    if (expressionBody_)
        return expressionBodyList_;
    return StatementsOf(hook_.Body());
}

const LangElement* PropertyHookRoutine::Element() const {
    return &hook_;
}

const LangElement* PropertyHookRoutine::Body() const {
    // Returns the bare expression for a short hook, not the return statement that Statements
    // shows.
    return hook_.Body();
}

syntax::Span PropertyHookRoutine::BodySpan() const {
    return SpanOf(hook_.Body());
}

syntax::QualifiedName PropertyHookRoutine::Name() const {
    return syntax::QualifiedName(hook_.Name().Name());
}

// Closures.

LambdaRoutine::LambdaRoutine(const LambdaFunctionExpr& lambda, std::shared_ptr<const IRoutine> parent)
    : RoutineBase(&lambda), lambda_(lambda), parent_(std::move(parent)), newScope_(FindNewScope(lambda)) {
    if (lambda.Operation() == Operations::ArrowFunc) {
        if (auto* expression = NodeCast<Expression>(lambda.Body())) {
            // A throw has no value to return, so fn() => throw $e becomes an expression statement,
            // while fn() => $x becomes return $x.
            if (NodeCast<ThrowEx>(expression))
                expressionBody_ = std::make_unique<ExpressionStmt>(expression->Span(), expression);
            else
                expressionBody_ = std::make_unique<JumpStmt>(expression->Span(), JumpStmt::Types::Return, expression);
            expressionBody_->SetContainingElement(const_cast<LambdaFunctionExpr*>(&lambda));
            expressionBodyList_[0] = expressionBody_.get();
        }
    }
}

// Finds the class scope a closure gets from a Closure::bind call directly around it:
// Closure::bind(function () {}, null, 'App\Foo') gives App\Foo. It runs in the constructor's
// initialiser list, so it depends on nothing but its argument.
std::optional<syntax::QualifiedName> LambdaRoutine::FindNewScope(const LambdaFunctionExpr& lambda) {
    const auto* call = NodeCast<DirectStMtdCall>(lambda.ContainingElement());
    if (!call || !call->TargetType() || !IsName(call->MethodName().Name(), u"bind"))
        return std::nullopt;
    // A qualified name such as App\Closure is another class, so the name has to be simple.
    auto target = call->TargetType()->QualifiedName();
    if (!target || !target->IsSimpleName() || !IsName(target->Name(), u"Closure"))
        return std::nullopt;
    // The scope is the argument named "newScope", else the third one.
    const ActualParam* scope = nullptr;
    const auto arguments = call->CallSignature().Parameters();
    for (const ActualParam& argument : arguments)
        if (auto name = argument.Name(); name && name->Name() == std::u16string_view(u"newScope"))
            scope = &argument;
    if (!scope) {
        // Without a newScope argument the third position counts only if the first two are unnamed.
        // PHP allows no positional argument after a named one, so a name at index 0 or 1 rules out
        // a positional scope.
        for (std::size_t i = 0; i < arguments.size() && i < 2; ++i)
            if (arguments[i].Name())
                return std::nullopt;
        if (arguments.size() > 2 && !arguments[2].Name())
            scope = &arguments[2];
    }
    ExpressionValue::Value value;
    if (!scope || !ExpressionValue::TryGetValue(scope->Expression(), value))
        return std::nullopt;
    // The scope must work out to a non-empty string to name a class; a number, for example, gives
    // none.
    const auto* text = std::get_if<std::u16string>(&value);
    if (!text || text->empty())
        return std::nullopt;
    return syntax::QualifiedName::Parse(*text, true);
}

std::span<FormalParam* const> LambdaRoutine::Signature() const {
    return lambda_.Signature().Parameters;
}

std::span<Statement* const> LambdaRoutine::Statements() const {
    if (expressionBody_)
        return expressionBodyList_;
    return StatementsOf(lambda_.Body());
}

bool LambdaRoutine::IsStatic() const {
    return lambda_.IsStatic();
}

const nodes::tables::ITableType* LambdaRoutine::TypeCtx() const {
    // Nested closures pass the question up, parent by parent, until a routine of another kind or a
    // missing parent ends it.
    return parent_ ? parent_->TypeCtx() : nullptr;
}

const syntax::NamingContext* LambdaRoutine::NamingCtx() const {
    return parent_ ? parent_->NamingCtx() : &NameUtils::GetNamingContext(&lambda_);
}

const LangElement* LambdaRoutine::Element() const {
    return &lambda_;
}

const LangElement* LambdaRoutine::Body() const {
    return lambda_.Body();
}

syntax::Span LambdaRoutine::BodySpan() const {
    return SpanOf(lambda_.Body());
}

const TypeRef* LambdaRoutine::ReturnType() const {
    return lambda_.ReturnType();
}

syntax::QualifiedName LambdaRoutine::Name() const {
    // All closures share this name, so it cannot serve to tell two apart.
    return syntax::QualifiedName(syntax::Name(u"Lambda"));
}

} // namespace quorvale::php::controlflow::analysis

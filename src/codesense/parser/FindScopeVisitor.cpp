/*
 * Finds what surrounds a caret offset by walking down the syntax tree and overwriting one shared
 * scope record as it goes. Outer constructs are recorded before inner ones, so the innermost
 * routine, type and naming context that hold the position are what remains. Statement and member
 * lists are filtered by span, which lets the walk skip most siblings, and a caret in a
 * declaration's doc comment counts as belonging to that declaration. After the walk, extra aliases
 * attached to the tree are merged into the naming context that was found.
 */
#include "codesense/parser/FindScopeVisitor.h"

#include "nodes/RoutineFactory.h"
#include "nodes/Routines.h"
#include "syntax/AliasTable.h"
#include "syntax/NamingContext.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"

#include <typeindex>

namespace quorvale::php::codesense::parser {

namespace ast = syntax::ast;
using controlflow::analysis::RoutineFactory;
using syntax::Span;

FindScopeVisitor::Scope FindScopeVisitor::FindScope(const ast::GlobalCode* globalCode, int32_t position) {
    if (!globalCode)
        return Scope();
    // The order matters: the alias merge needs the naming context that the walk found, and the
    // scope is moved out only after both have written to it.
    FindScopeVisitor visitor(position);
    // The walk only reads the tree; the visitor's operations take it mutable.
    visitor.VisitElement(const_cast<ast::GlobalCode*>(globalCode));
    visitor.AddExtraAliases(*globalCode);
    return std::move(visitor.scope_);
}

bool FindScopeVisitor::Inside(Span span) const noexcept {
    // The end is exclusive: a span from 10 to 20 holds 10 and 19 but not 20.
    return span.IsValid() && span.Start() <= position_ && position_ < span.End();
}

bool FindScopeVisitor::InDocComment(const ast::LangElement& element) const {
    auto* block = dynamic_cast<const syntax::PHPDocBlock*>(syntax::PHPDocBlockHelper::GetPHPDoc(&element));
    return block && Inside(block->Span());
}

template <class Range>
void FindScopeVisitor::VisitHolding(const Range& elements) {
    // In source order: those ending before the position cannot hold it, and
    // of those after it only the first can, through its doc comment.
    for (auto* element : elements) {
        if (!element)
            continue;
        const Span span = element->Span();
        // A namespace is passed on whatever its span says, because VisitNamespaceDecl applies its
        // own, wider test. An element without a valid span cannot be ruled out, so it is visited
        // too.
        if (dynamic_cast<const ast::NamespaceDecl*>(element) || !span.IsValid() || Inside(span)) {
            VisitElement(element);
            continue;
        }
        if (span.Start() > position_) {
            if (InDocComment(*element))
                VisitElement(element);
            if (!dynamic_cast<const ast::NamespaceDecl*>(element))
                return;
        }
    }
}

void FindScopeVisitor::VisitGlobalCode(ast::GlobalCode& x) {
    // The global routine is the fallback. It stays in the scope unless a function, method, hook or
    // closure further down replaces it.
    scope_.Routine = RoutineFactory::CreateRoutine(x);
    if (const syntax::SourceUnit* unit = x.SourceUnit())
        scope_.Naming = unit->GlobalNaming();
    VisitHolding(x.Statements());
}

void FindScopeVisitor::VisitBlockStmt(ast::BlockStmt& x) {
    VisitHolding(x.Statements());
}

void FindScopeVisitor::VisitNamespaceDecl(ast::NamespaceDecl& x) {
    const Span span = x.Span();
    if (!span.IsValid() || span.Start() > position_)
        return;
    // A braced namespace holds its closing brace too.
    if (!x.IsUnbracketed() && span.End() < position_)
        return;
    if (x.Naming())
        scope_.Naming = x.Naming();
    TreeVisitor::VisitNamespaceDecl(x);
}

void FindScopeVisitor::VisitType(ast::TypeDecl& x) {
    // Inside the type the members are searched as well. In the doc comment only the type is
    // recorded, since the caret then stands before the members.
    if (Inside(x.Span())) {
        scope_.TypeDecl = &x;
        VisitHolding(x.Members());
    } else if (InDocComment(x)) {
        scope_.TypeDecl = &x;
    }
}

void FindScopeVisitor::VisitNamedTypeDecl(ast::NamedTypeDecl& x) {
    VisitType(x);
}

void FindScopeVisitor::VisitAnonymousTypeDecl(ast::AnonymousTypeDecl& x) {
    // The anonymous class stands in an expression: its arguments may hold closures.
    if (!Inside(x.Span()) && !InDocComment(x))
        TreeVisitor::VisitAnonymousTypeDecl(x);
    else
        VisitType(x);
}

void FindScopeVisitor::VisitMethodDecl(ast::MethodDecl& x) {
    if (Inside(x.Span())) {
        // The routine is stored before the children are walked, so that a closure in the body
        // finds this method as its parent.
        scope_.Routine = RoutineFactory::CreateRoutine(x);
        TreeVisitor::VisitMethodDecl(x);
    } else if (InDocComment(x)) {
        scope_.Routine = RoutineFactory::CreateRoutine(x);
    }
}

void FindScopeVisitor::VisitFunctionDecl(ast::FunctionDecl& x) {
    if (Inside(x.Span())) {
        scope_.Routine = RoutineFactory::CreateRoutine(x);
        TreeVisitor::VisitFunctionDecl(x);
    } else if (InDocComment(x)) {
        scope_.Routine = RoutineFactory::CreateRoutine(x);
    }
}

void FindScopeVisitor::VisitFieldDecl(ast::FieldDecl& x) {
    if (Inside(x.Span())) {
        scope_.PropertyDecl = &x;
        TreeVisitor::VisitFieldDecl(x);
    }
}

void FindScopeVisitor::VisitPropertyDecl(ast::PropertyDecl& x) {
    if (!Inside(x.Span()))
        return;
    // The property is recorded even when the caret is in its doc comment; the early return then
    // only skips the hooks and the initializer, either of which could set a routine.
    scope_.HookedProperty = &x;
    if (InDocComment(x))
        return;
    for (ast::PropertyHookDecl* hook : x.Hooks())
        VisitElement(hook);
    VisitElement(x.Initializer());
}

void FindScopeVisitor::VisitPropertyHookDecl(ast::PropertyHookDecl& x) {
    // A hook without a body ("get;") is no routine of its own.
    if (!x.Body() || !Inside(x.Body()->Span()))
        return;
    scope_.Routine = RoutineFactory::CreateRoutine(x);
    TreeVisitor::VisitPropertyHookDecl(x);
}

void FindScopeVisitor::VisitLambdaFunctionExpr(ast::LambdaFunctionExpr& x) {
    if (!Inside(x.Span())) {
        TreeVisitor::VisitLambdaFunctionExpr(x);
        return;
    }
    // The routine found so far becomes the parent of the closure. It is read before it is
    // overwritten, so nested closures form a chain from the inside out.
    if (scope_.Routine)
        scope_.Routine = RoutineFactory::CreateRoutine(x, scope_.Routine);
    else
        scope_.Routine = RoutineFactory::CreateRoutine(x);
    TreeVisitor::VisitLambdaFunctionExpr(x);
}

void FindScopeVisitor::AddExtraAliases(const ast::GlobalCode& root) {
    auto* extra = dynamic_cast<const ExtraNamingAliases*>(root.GetProperty(typeid(ExtraNamingAliases)));
    if (!extra || extra->Aliases.empty() || !scope_.Naming)
        return;
    // A new context is built because the one found belongs to the tree and is only borrowed here.
    // It starts with the same current namespace and receives the extra aliases first.
    auto merged = std::make_shared<syntax::NamingContext>(scope_.Naming->CurrentNamespace());
    syntax::AliasTable& table = merged->EnsureAliases();
    for (const ExtraNamingAlias& alias : extra->Aliases) {
        const auto kind = static_cast<int32_t>(alias.Kind);
        if (kind < 0 || kind > 2)
            continue;
        table.insert_or_assign(syntax::Alias(alias.Name, alias.Kind), alias.Target);
    }
    // The file's own alias wins over an extra one of the same kind and name.
    if (const syntax::AliasTable* own = scope_.Naming->Aliases())
        for (const auto& [alias, target] : *own)
            table.insert_or_assign(alias, target);
    // The raw pointer is taken before the move empties the local owner. MergedNaming then keeps
    // the merged context alive for whoever holds the scope.
    scope_.Naming = merged.get();
    scope_.MergedNaming = std::move(merged);
}

} // namespace quorvale::php::codesense::parser

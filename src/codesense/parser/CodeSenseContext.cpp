/*
 * Answers where the caret stands from the routine, type and position already stored in the record.
 * The syntax element behind the routine decides the keyword scope, while spans decide whether the
 * caret lies directly in a type's body. Spans are half-open here, so a caret at an end offset
 * counts as outside.
 */
#include "codesense/parser/CodeSenseContext.h"

#include "nodes/Routines.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"

namespace quorvale::php::codesense::parser {

namespace ast = syntax::ast;

namespace {

bool Contains(syntax::Span span, int32_t position) noexcept {
    return span.IsValid() && position >= span.Start() && position < span.End();
}

} // namespace

const ast::LangElement* CodeSenseContext::RoutineElement() const noexcept {
    // The cast yields null both for a null routine and for one that is not a RoutineBase, so
    // either case ends in null.
    if (auto* routine = dynamic_cast<const controlflow::analysis::RoutineBase*>(Routine))
        return routine->Element();
    return nullptr;
}

bool CodeSenseContext::IsInTypeDeclaration() const {
    if (!TypeDecl || !Routine)
        return false;
    // Tells a type declared inside the routine's body from one that encloses the routine. With a
    // type starting at 10 and a method body from 40 to 60, 10 lies before 40, so the caret belongs
    // to the method and the answer is false.
    const syntax::Span body = Routine->BodySpan();
    const int32_t typeStart = TypeDecl->Span().Start();
    if (!body.IsValid() || typeStart < body.Start() || typeStart >= body.End())
        return false;
    // A caret in the type's doc comment stands before the type.
    if (!Contains(TypeDecl->Span(), Position))
        return false;
    // Method bodies were ruled out by the span test above; what remains to exclude are the value
    // expressions of fields and constants.
    for (ast::TypeMemberDecl* member : TypeDecl->Members()) {
        if (!member || !Contains(member->Span(), Position))
            continue;
        if (auto* fields = dynamic_cast<const ast::FieldDeclList*>(member)) {
            for (ast::FieldDecl* field : fields->Fields())
                if (field && field->Initializer() && Contains(field->Initializer()->Span(), Position))
                    return false;
        } else if (auto* constants = dynamic_cast<const ast::ConstDeclList*>(member)) {
            for (ast::ClassConstantDecl* constant : constants->Constants())
                if (constant && constant->Initializer() && Contains(constant->Initializer()->Span(), Position))
                    return false;
        }
    }
    return true;
}

nodes::KeywordScopeKind CodeSenseContext::ScopeKind() const {
    using nodes::KeywordScopeKind;
    const ast::LangElement* element = RoutineElement();
    if (!element)
        return KeywordScopeKind::None;
    if (dynamic_cast<const ast::GlobalCode*>(element))
        return KeywordScopeKind::GlobalCode;
    if (dynamic_cast<const ast::FunctionDecl*>(element))
        return KeywordScopeKind::Function;
    if (dynamic_cast<const ast::MethodDecl*>(element))
        return KeywordScopeKind::Method;
    if (dynamic_cast<const ast::PropertyHookDecl*>(element))
        return KeywordScopeKind::PropertyHook;
    // Must stay ahead of the LambdaFunctionExpr test, which would report Closure for an arrow
    // function that also passes that cast.
    if (dynamic_cast<const ast::ArrowFunctionExpr*>(element))
        return KeywordScopeKind::ArrowFunction;
    if (dynamic_cast<const ast::LambdaFunctionExpr*>(element))
        return KeywordScopeKind::Closure;
    return KeywordScopeKind::None;
}

} // namespace quorvale::php::codesense::parser

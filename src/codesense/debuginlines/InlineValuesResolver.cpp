/*
 * Finds the variables whose values a debugger can show beside the code at a stop, and raises one
 * InlineValue for each find. ResolveFunctionScope picks the function around the stop, and Run
 * walks the scope element. VisitElement steers that walk by StopRange: blocks away from the stop
 * are skipped, and a statement on it is visited together with a few simple ones before it.
 * StatementSpan and InStopStatement are shared state that must be set before a subtree is visited,
 * because the visitors of variables read them to decide what to report.
 */
#include "codesense/debuginlines/InlineValuesResolver.h"

#include "nodes/AstHelpers.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/MethodNode.h"
#include "nodes/TypeNode.h"
#include "syntax/VariableNameRef.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "text/TextUtils.h"
#include "text/Unicode.h"

#include <algorithm>

#include <span>

namespace quorvale::php::codesense::debuginlines {

namespace ast = syntax::ast;
using syntax::Span;

namespace {

// The most simple statements before the stop that are shown with it.
constexpr std::size_t WindowStatements = 5;

// Elements that hold the statements of a block, and the constructs a stop
// inside them is walked through rather than reported as one statement.
bool IsBlockLike(ast::LangElement& element) {
    return dynamic_cast<ast::BlockStmt*>(&element) || dynamic_cast<ast::GlobalCode*>(&element) ||
           dynamic_cast<ast::NamespaceDecl*>(&element) || dynamic_cast<ast::ForStmt*>(&element) ||
           dynamic_cast<ast::SwitchStmt*>(&element) || dynamic_cast<ast::WhileStmt*>(&element) ||
           dynamic_cast<ast::ForeachStmt*>(&element) || dynamic_cast<ast::TryStmt*>(&element) ||
           dynamic_cast<ast::IfStmt*>(&element) || dynamic_cast<ast::LambdaFunctionExpr*>(&element);
}

// Other containers give an empty list, so a statement directly in one of them gets no preceding
// window.
std::span<ast::Statement* const> BlockStatements(ast::LangElement* container) {
    if (auto* block = dynamic_cast<ast::BlockStmt*>(container))
        return block->Statements();
    if (auto* global = dynamic_cast<ast::GlobalCode*>(container))
        return global->Statements();
    return {};
}

// The statements a preceding window is made of: simple ones, which show
// values without moving the stop.
bool IsSimpleStatement(ast::Statement& statement) {
    return dynamic_cast<ast::ExpressionStmt*>(&statement) || dynamic_cast<ast::EchoStmt*>(&statement) ||
           dynamic_cast<ast::StaticStmt*>(&statement);
}

// A null expression gives null, as does a member such as `$a->b`; callers need no check of their
// own.
ast::DirectVarUse* PlainVariable(ast::Expression* expression) {
    auto* use = dynamic_cast<ast::DirectVarUse*>(expression);
    return use && !use->IsMemberOf() ? use : nullptr;
}

} // namespace

// Touching counts: a span that ends at 10 meets one that starts at 10. This lets an empty span
// match, and it is why GetStopRange shortens the line.
bool InlineValuesResolver::Intersects(Span a, Span b) noexcept {
    return a.End() >= b.Start() && b.End() >= a.Start();
}

// An empty expression has no character to find and is not shown either.
bool InlineValuesResolver::IsShown(const InlineValue& value) noexcept {
    return value.ValueSpan.Length() >= 0 && std::any_of(value.EvalExpression.begin(), value.EvalExpression.end(),
                                                        [](char16_t c) { return !text::IsWhiteSpace(c); });
}

std::u16string InlineValuesResolver::GetExpression(std::u16string_view name) {
    return u"$" + std::u16string(name);
}

std::u16string InlineValuesResolver::GetExpression(std::u16string_view objectName, std::u16string_view propertyName) {
    return u"$" + std::u16string(objectName) + u"->" + std::u16string(propertyName);
}

Span InlineValuesResolver::GetStopRange(const syntax::ILineBreaks& lines, int32_t line) {
    const Span span = syntax::TextUtils::GetLineSpan(lines, line);
    // Drops the last character, so the range does not touch the next line. A line from 20 to 30
    // gives 20 to 29, and a statement starting at 30 no longer intersects it. A line at or past
    // Count(), or an empty one, keeps its full span.
    return line < lines.Count() && span.Length() > 0 ? Span(span.Start(), span.Length() - 1) : span;
}

void InlineValuesResolver::Run() {
    if (ScopeElement)
        ScopeElement->VisitMe(*this);
}

// The shortest element that meets the range wins, and on equal length the one found first. The
// result is null when the stop is in no function, method or lambda.
ast::LangElement* InlineValuesResolver::ResolveFunctionScope(const nodes::GlobalCodeNode& file, Span range) {
    const ast::LangElement* best = nullptr;
    auto consider = [&](const nodes::INodeWithElement& node) {
        const ast::LangElement* element = node.Element();
        if (!element)
            return;
        const Span span = element->Span();
        if (Intersects(span, range) && (!best || best->Span().Length() > span.Length()))
            best = element;
    };
    for (const auto& function : file.Functions())
        consider(*function);
    for (const auto& type : file.Types())
        // Methods declared here: a trait's methods are elements of another file.
        for (const auto& method : type->MethodsFromDecls())
            consider(*method);
    // Lambdas are measured by their body, so a stop that touches just the parameters does not
    // choose them. For a stop in a closure body of length 60 within a method of length 400, the
    // closure is chosen.
    for (ast::LambdaFunctionExpr* lambda : nodes::AstHelpers::GetLambdaExpressions(&file.Root())) {
        const Span body = lambda->Body() ? lambda->Body()->Span() : Span::Invalid();
        if (Intersects(body, range) && (!best || best->Span().Length() > body.Length()))
            best = lambda;
    }
    return const_cast<ast::LangElement*>(best);
}

// A null text means that the expression itself is displayed.
void InlineValuesResolver::Found(Span span, const std::u16string* text, const std::u16string& expression) {
    if (Callback.Empty())
        return;
    Callback.Raise(InlineValue{text ? *text : expression, expression, span});
}

void InlineValuesResolver::Found(Span span, const syntax::VariableName& name) {
    const std::u16string expression = GetExpression(name.View());
    Found(span, &expression, expression);
}

void InlineValuesResolver::Found(const syntax::VariableNameRef& reference) {
    Found(reference.Span(), reference.Name());
}

// Null stands for a loop without a key. Targets other than a plain variable are passed over.
void InlineValuesResolver::Found(ast::ForeachVar* variable) {
    if (!variable)
        return;
    if (ast::DirectVarUse* use = PlainVariable(variable->Target()))
        Found(*use);
}

// False tells the caller that nothing was raised and the object before `->` is still to be
// visited. `$this` alone is never raised, but `$this->x` in the stopped statement is, as its owner
// counts as a plain variable.
bool InlineValuesResolver::Found(ast::DirectVarUse& use) {
    if (ast::Expression* object = use.IsMemberOf()) {
        ast::DirectVarUse* owner = PlainVariable(object);
        if (!owner || !InStopStatement)
            return false;
        const std::u16string expression = GetExpression(owner->Variable().View(), use.Variable().View());
        Found(use.Span(), &expression, expression);
        return true;
    }
    if (use.Variable() == std::u16string_view(u"this"))
        return false;
    Found(use.NameSpan(), use.Variable());
    return true;
}

void InlineValuesResolver::VisitElement(ast::LangElement* element) {
    if (!element)
        return;
    // Has to come before the statement test: many of these constructs are statements too and would
    // otherwise be taken as one stopped statement, with everything inside them.
    if (IsBlockLike(*element)) {
        if (!Intersects(element->Span(), StopRange))
            return;
        // Also resets the flag for a block nested in a stopped statement.
        InStopStatement = false;
        TreeVisitor::VisitElement(element);
        return;
    }
    ast::Statement* statement = element->AsStatement();
    if (!statement) {
        TreeVisitor::VisitElement(element);
        return;
    }
    const Span span = statement->Span();
    // An earlier statement is still walked, but its variable uses are raised just where they touch
    // StatementSpan.
    if (span.End() < StopRange.Start()) {
        TreeVisitor::VisitElement(element);
        return;
    }
    if (span.Start() > StopRange.End())
        return;
    VisitStopStatement(*statement);
}

void InlineValuesResolver::VisitStopStatement(ast::Statement& statement) {
    std::vector<ast::Statement*> window;
    for (ast::Statement* sibling : BlockStatements(statement.ContainingElement())) {
        // The window ends at the statement itself. Compound siblings before it are left out
        // without ending the window.
        if (sibling == &statement || !sibling || sibling->Span().Start() > StopRange.End())
            break;
        if (IsSimpleStatement(*sibling))
            window.push_back(sibling);
    }
    // With 7 simple statements `first` is 2 and the last five are visited; with 3 it is 0 and all
    // are.
    const std::size_t first = window.size() > WindowStatements ? window.size() - WindowStatements : 0;
    for (std::size_t i = first; i < window.size(); ++i) {
        StatementSpan = window[i]->Span();
        InStopStatement = false;
        TreeVisitor::VisitElement(window[i]);
    }
    StatementSpan = statement.Span();
    InStopStatement = true;
    // Calls the base class on purpose: the override would classify the same statement as the stop
    // again and recurse without end.
    TreeVisitor::VisitElement(&statement);
}

// Entered just when it is the chosen scope, as nested functions have variables of their own. The
// same test guards functions and lambdas below.
void InlineValuesResolver::VisitMethodDecl(ast::MethodDecl& x) {
    if (&x == ScopeElement)
        TreeVisitor::VisitMethodDecl(x);
}

void InlineValuesResolver::VisitFunctionDecl(ast::FunctionDecl& x) {
    if (&x == ScopeElement)
        TreeVisitor::VisitFunctionDecl(x);
}

void InlineValuesResolver::VisitLambdaFunctionExpr(ast::LambdaFunctionExpr& x) {
    if (&x == ScopeElement)
        TreeVisitor::VisitLambdaFunctionExpr(x);
}

// A type is walked when it encloses the whole stop range; its methods still have to pass the scope
// test.
void InlineValuesResolver::VisitTypeDecl(ast::TypeDecl& x) {
    const Span span = x.Span();
    if (span.Start() <= StopRange.Start() && StopRange.End() <= span.End())
        TreeVisitor::VisitTypeDecl(x);
}

// Raised without a look at StatementSpan, so the parameters of the scope show wherever in its body
// the stop is.
void InlineValuesResolver::VisitFormalParam(ast::FormalParam& x) {
    Found(x.NameSpan(), x.Name());
}

// In the window, `$a = 1;` shows `$a`, since it has run; as the stopped statement it does not.
void InlineValuesResolver::VisitAssignEx(ast::AssignEx& x) {
    // What the stopped statement assigns has not happened yet.
    if (!InStopStatement)
        VisitElement(x.Target());
}

void InlineValuesResolver::VisitDirectVarUse(ast::DirectVarUse& x) {
    if (!Intersects(x.NameSpan(), StatementSpan))
        return;
    // For `$a->b->c` the owner is no plain variable, so the walk goes on to `$a->b`, which is
    // raised in the stopped statement. In a window statement `$a->b` is refused as well, and `$a`
    // is shown.
    if (!Found(x))
        VisitElement(x.IsMemberOf());
}

void InlineValuesResolver::VisitItemUse(ast::ItemUse& x) {
    if (!Intersects(x.Span(), StatementSpan))
        return;
    ast::DirectVarUse* array = PlainVariable(x.Array());
    auto* index = dynamic_cast<ast::Literal*>(x.Index());
    if (!x.IsMemberOf() && index && array) {
        // The displayed text lacks the dollar sign, while the evaluated expression has it:
        // `a['k']` and `$a['k']`. An index that is no literal takes the path below, where `$a[$i]`
        // shows `$a` and `$i` separately.
        const std::u16string item = std::u16string(array->Variable().View()) + u"[" +
                                    syntax::printer::CodeGeneratorExtensions::GenerateCode(index) + u"]";
        const std::u16string expression = u"$" + item;
        Found(x.Span(), &item, expression);
        return;
    }
    // In source order: the array, then its index.
    VisitElement(x.IsMemberOf());
    VisitElement(x.Array());
    VisitElement(x.Index());
}

void InlineValuesResolver::VisitForStmt(ast::ForStmt& x) {
    if (!Intersects(x.Span(), StopRange))
        return;
    // With the stop in the body, the loop variable lies outside the statement being shown, so it
    // is raised here directly. This is done for a single initializer that assigns by value or by
    // reference.
    if (x.Body() && Intersects(x.Body()->Span(), StopRange) && x.Initializers().size() == 1) {
        auto* assignment = dynamic_cast<ast::AssignEx*>(x.Initializers()[0]);
        if (assignment &&
            (dynamic_cast<ast::ValueAssignEx*>(assignment) || dynamic_cast<ast::RefAssignEx*>(assignment)))
            if (auto* target = dynamic_cast<ast::DirectVarUse*>(assignment->Target()))
                Found(*target);
    }
    TreeVisitor::VisitForStmt(x);
}

void InlineValuesResolver::VisitForeachStmt(ast::ForeachStmt& x) {
    // Key and value are raised when the stop touches the body, in that order and before the body
    // is walked.
    if (x.Body() && Intersects(x.Body()->Span(), StopRange)) {
        Found(x.KeyTarget());
        Found(x.ValueTarget());
    }
    TreeVisitor::VisitForeachStmt(x);
}

void InlineValuesResolver::VisitSwitchStmt(ast::SwitchStmt& x) {
    if (!Intersects(x.Span(), StopRange))
        return;
    // Raised for a stop anywhere in the switch, so the tested value stays visible inside the
    // cases.
    if (auto* value = dynamic_cast<ast::DirectVarUse*>(x.SwitchValue()))
        Found(*value);
    TreeVisitor::VisitSwitchStmt(x);
}

void InlineValuesResolver::VisitConditionalStmt(ast::ConditionalStmt& x) {
    if (!Intersects(x.Span(), StopRange))
        return;
    if (x.Condition() && Intersects(x.ConditionSpan(), StopRange)) {
        // The condition is no statement of its own. Without this span its variables would be
        // compared with the one set last and dropped.
        StatementSpan = x.ConditionSpan();
        VisitElement(x.Condition());
    }
    VisitElement(x.Statement());
}

void InlineValuesResolver::VisitCatchItem(ast::CatchItem& x) {
    if (!x.TargetType())
        VisitElement(x.Variable());
    VisitElement(x.Body());
}

void InlineValuesResolver::VisitDirectFcnCall(ast::DirectFcnCall& x) {
    // Just the arguments are walked; the base visitor is not called, so nothing else that the call
    // holds is raised.
    for (const ast::ActualParam& argument : x.CallSignature().Parameters())
        VisitElement(argument.Expression());
}

} // namespace quorvale::php::codesense::debuginlines

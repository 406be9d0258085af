// The variables and simple expressions a debugger shows inline when it stops
// on a line: the stopped statement, up to five simple statements before it in
// its block, the routine's parameters and the loop, switch and condition
// variables of the constructs around the stop.
#pragma once

#include "syntax/TreeVisitor.h"
#include "syntax/VariableName.h"
#include "text/EventSource.h"
#include "text/Span.h"

#include <string>
#include <vector>

namespace quorvale::php::syntax {
class ILineBreaks;
class VariableNameRef;
} // namespace quorvale::php::syntax
namespace quorvale::php::nodes {
class GlobalCodeNode;
}

namespace quorvale::php::codesense::debuginlines {

class InlineValuesResolver : public syntax::TreeVisitor {
public:
    /// One reported value.
    struct InlineValue {
        /// The expression, except for an array item, where it lacks the "$".
        std::u16string DisplayText;
        /// What the debugger evaluates.
        std::u16string EvalExpression;
        syntax::Span ValueSpan;
    };

    /// The walk covers `scope` (a function, method or closure, or the file's
    /// global code) for the stop on the line whose text span is `stopRange`.
    InlineValuesResolver(syntax::ast::LangElement* scope, syntax::Span stopRange)
        : ScopeElement(scope), StopRange(stopRange) {}

    /// Receivers of the values, called in the order of discovery on the
    /// walking thread.
    utils::EventSource<InlineValue> Callback;
    syntax::ast::LangElement* ScopeElement;
    /// True while the walk is inside the statement on the stopped line.
    bool InStopStatement = false;
    syntax::Span StopRange;
    /// Values are reported only where they intersect this window.
    syntax::Span StatementSpan = syntax::Span::Invalid();

    void AddCallback(utils::EventSource<InlineValue>::Handler handler) { Callback.Add(std::move(handler)); }
    /// Walks the scope from its own visit.
    void Run();

    /// The span of a 0-based line as the stop range: the line without the
    /// last unit of its line break, so that a statement at the very start of
    /// the next line does not touch it. A line outside 0..Count() fails as
    /// `TextUtils::GetLineSpan` does.
    static syntax::Span GetStopRange(const syntax::ILineBreaks& lines, int32_t line);
    /// The innermost function, method or closure around `range`; null when
    /// none is (the file's global code is then the scope).
    static syntax::ast::LangElement* ResolveFunctionScope(const nodes::GlobalCodeNode& file, syntax::Span range);
    /// Whether a debugger is given the value: an expression that is not
    /// blank, at a place in the text (a parameter the parser made up for
    /// `func_get_args()` has none).
    static bool IsShown(const InlineValue& value) noexcept;
    /// Both ends count, so touching spans intersect; the invalid span
    /// intersects nothing at or after 0.
    static bool Intersects(syntax::Span a, syntax::Span b) noexcept;

    static std::u16string GetExpression(std::u16string_view name);
    static std::u16string GetExpression(std::u16string_view objectName, std::u16string_view propertyName);

    void Found(syntax::Span span, const std::u16string* text, const std::u16string& expression);
    void Found(syntax::Span span, const syntax::VariableName& name);
    void Found(const syntax::VariableNameRef& reference);
    void Found(syntax::ast::ForeachVar* variable);
    bool Found(syntax::ast::DirectVarUse& use);

    void VisitElement(syntax::ast::LangElement* element) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitTypeDecl(syntax::ast::TypeDecl& x) override;
    void VisitFormalParam(syntax::ast::FormalParam& x) override;
    void VisitAssignEx(syntax::ast::AssignEx& x) override;
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override;
    void VisitItemUse(syntax::ast::ItemUse& x) override;
    void VisitForStmt(syntax::ast::ForStmt& x) override;
    void VisitForeachStmt(syntax::ast::ForeachStmt& x) override;
    void VisitSwitchStmt(syntax::ast::SwitchStmt& x) override;
    void VisitConditionalStmt(syntax::ast::ConditionalStmt& x) override;
    void VisitCatchItem(syntax::ast::CatchItem& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;

private:
    void VisitStopStatement(syntax::ast::Statement& statement);
};

} // namespace quorvale::php::codesense::debuginlines

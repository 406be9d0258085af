// The code action providers of statements, declarations and the file: typed
// constants, closing and short open tags, closures to arrow functions or
// callables, simple namespaces, `switch` to `match`, `if`/`else` to `?:` and
// `if` chains to `switch`.
#pragma once

#include "refactoring/codeactions/CodeActionProvider.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::refactoring::codeactions::implementation {

#define QV_STATEMENT_PROVIDER(Name, Element)                                                                           \
    class Name final : public CodeActionProvider<syntax::ast::Element> {                                               \
    protected:                                                                                                         \
        void ResolveTyped(CodeActionList& result, const nodes::project::IProject* project,                             \
                          syntax::ast::Element& element, syntax::Span span) const override;                            \
    }

QV_STATEMENT_PROVIDER(ConstDeclListAction, ConstDeclList);
QV_STATEMENT_PROVIDER(LambdaFunctionCodeAction, LambdaFunctionExpr);
QV_STATEMENT_PROVIDER(NamespaceDeclCodeAction, NamespaceDecl);
QV_STATEMENT_PROVIDER(SwitchStmtCodeAction, SwitchStmt);
QV_STATEMENT_PROVIDER(IfStmtCodeAction, IfStmt);
QV_STATEMENT_PROVIDER(MethodDeclCodeAction, MethodDecl);
QV_STATEMENT_PROVIDER(FormalParamCodeAction, FormalParam);

#undef QV_STATEMENT_PROVIDER

class GlobalCodeCodeAction final : public CodeActionProvider<syntax::ast::GlobalCode> {
public:
    /// The file has one PHP region, closed by "?>" with nothing but white
    /// space after it; `span` runs from "?>" to the end of the text.
    static bool HasRedundantClosingTag(const syntax::ast::GlobalCode& root, syntax::Span& span);

protected:
    void ResolveTyped(CodeActionList& result, const nodes::project::IProject* project, syntax::ast::GlobalCode& root,
                      syntax::Span span) const override;
};

/// The `switch` an `if` chain becomes; the text of the `if` unchanged when a
/// branch body does not parse on its own (its jump levels cannot be known).
std::u16string ConvertIfToSwitch(const syntax::ast::IfStmt& ifStmt, const syntax::ast::Expression& subject,
                                 codesense::parser::TokensBuffer* tokens);
/// A branch body moved one level deeper: every `break` and `continue` that
/// leaves it skips one more level. Null when the body does not parse alone.
std::optional<std::u16string> AddBreakLevel(std::u16string_view code);
/// Whether the end of a body (parsed alone) is reachable.
bool WouldHaveReachableBreak(std::u16string_view code);

} // namespace quorvale::php::refactoring::codeactions::implementation

// What the routine wrappers give the engine: the statements of expression
// bodies and the class scope of a closure bound by `Closure::bind`.
#include "FlowTestSupport.h"

#include "nodes/Routines.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using testing::Parse;

// Each row runs the same checks on the one statement that stands for an expression body: which
// element contains it, what kind it is, which expression it holds and which span it has.
TEST(RoutineStatementsTest, ExpressionBodiesBecomeOneStatement) {
    struct Row {
        // The rows cover both owners of an expression body, closures and property hooks, because
        // line-for-line the same throw is treated differently in the two.
        const char16_t* Code;
        const char16_t* Routine;
        bool Throw;
    };
    const Row rows[] = {
        {u"<?php $f = fn() => throw $e;", u"{closure}", true},
        {u"<?php $f = fn() => $a + 1;", u"{closure}", false},
        {u"<?php class A { public int $x { get => 42; } }", u"get", false},
        // A hook keeps a throw expression as the value it returns.
        {u"<?php class A { public int $x { get => throw $e; } }", u"get", false},
    };
    for (const Row& row : rows) {
        auto parsed = Parse(row.Code);
        auto routine = parsed.Routine(row.Routine);
        // The cast to a reference throws std::bad_cast when the routine is not a RoutineBase, so a
        // wrong wrapper type ends the test here.
        const auto& base = dynamic_cast<const RoutineBase&>(*routine);
        auto statements = base.Statements();
        // ASSERT, because the next line reads statements[0]. It leaves the whole test, so the rows
        // after a failing one are not tried.
        ASSERT_EQ(statements.size(), 1u) << text::Utf16ToUtf8(row.Code);
        const Statement* statement = statements[0];
        EXPECT_EQ(statement->ContainingElement(), base.Element()) << text::Utf16ToUtf8(row.Code);
        // NodeCast gives null for another node type, so the arrow function is tried first and a
        // property hook is what remains.
        const Expression* body = NodeCast<Expression>(NodeCast<LambdaFunctionExpr>(base.Element())
                                                          ? NodeCast<LambdaFunctionExpr>(base.Element())->Body()
                                                          : NodeCast<PropertyHookDecl>(base.Element())->Body());
        if (row.Throw) {
            const auto* expression = NodeCast<ExpressionStmt>(statement);
            ASSERT_NE(expression, nullptr) << text::Utf16ToUtf8(row.Code);
            // Pointers are compared: the statement must hold the very node of the tree, not an
            // equal copy.
            EXPECT_EQ(expression->Expression(), body);
        } else {
            // A body that yields a value has to look like `return <body>;` to the engine, so `$a +
            // 1` comes out as a Return jump around that sum.
            const auto* jump = NodeCast<JumpStmt>(statement);
            ASSERT_NE(jump, nullptr) << text::Utf16ToUtf8(row.Code);
            EXPECT_EQ(jump->Type(), JumpStmt::Types::Return);
            EXPECT_EQ(jump->Expression(), body);
        }
        // The made-up statement has no source text of its own, so it must answer with the span of
        // its body.
        EXPECT_EQ(statement->Span(), body->Span());
    }
    // Block bodies give their statements; no body gives none.
    auto parsed = Parse(u"<?php class A { abstract function m(); function n() { a(); b(); } }");
    EXPECT_TRUE(dynamic_cast<const RoutineBase&>(*parsed.Routine(u"m")).Statements().empty());
    EXPECT_EQ(dynamic_cast<const RoutineBase&>(*parsed.Routine(u"n")).Statements().size(), 2u);
}

TEST(RoutineStatementsTest, ClosureScopeFromBind) {
    struct Row {
        const char16_t* Code;
        const char* Scope; // empty: none
    };
    // In namespace N the call needs the leading backslash to mean the global Closure, while the
    // unqualified X::class resolves to N\X. Class, method and argument forms vary too: names match
    // without regard to case and newScope may be passed by name. A scope that is only known at run
    // time, such as $scope, gives none.
    const Row rows[] = {
        {u"<?php Closure::bind(function() {}, null, X::class);", "X"},
        {u"<?php namespace N; \\Closure::bind(function() {}, null, X::class);", "N\\X"},
        {u"<?php Closure::bind(function() {}, null, 'A\\B');", "A\\B"},
        {u"<?php closure::BIND(function() {}, null, newScope: 'Y');", "Y"},
        {u"<?php Closure::bind(function() {}, null);", ""},
        {u"<?php Closure::bind(function() {}, null, $scope);", ""},
        {u"<?php Other::bind(function() {}, null, 'Y');", ""},
        {u"<?php Closure::fromCallable(function() {}, null, 'Y');", ""},
    };
    for (const Row& row : rows) {
        auto parsed = Parse(row.Code);
        // A closure that is not found and one without a new scope both end up as nullopt, and so
        // as the empty string of the rows.
        auto scope = parsed.Routine(u"{closure}")
                         ? dynamic_cast<const RoutineBase&>(*parsed.Routine(u"{closure}")).NewScope()
                         : std::nullopt;
        EXPECT_EQ(scope ? text::Utf16ToUtf8(scope->ToString()) : std::string(), row.Scope)
            << text::Utf16ToUtf8(row.Code);
    }
}

} // namespace
} // namespace quorvale::php::controlflow::analysis

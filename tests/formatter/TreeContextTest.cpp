// The tree context's questions at tokens of small fixtures, and its
// position stacks against the plain walk on random push and pop sequences.
#include "FormatterTestSupport.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/query/QueryExtensions.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvale::testing::formatter {
namespace {

using namespace php::formatter::visitor;
using namespace php::syntax::ast;
using Q = TreeContextExtensions;

/// Runs `probe` at the first token with `text` (the n-th when given).
void AtToken(const std::u16string& code, std::u16string_view text, const std::function<void(TreeContext&, Span)>& probe,
             int nth = 0) {
    Document document(code);
    // This ASSERT returns from AtToken only, so the calling test goes on to its next line after a
    // parse failure, though it is already marked as failed.
    ASSERT_NE(document.Root(), nullptr);
    RecordingComposer composer;
    // Filled through its address while VisitTokens runs. The probe captures it by reference and
    // reads it at the token, so it must be set before the first match is reported.
    TreeContext* context = nullptr;
    bool seen = false;
    composer.Probe = [&](Tokens, std::u16string_view t, Span span) {
        // The counter moves only on a text match, because && stops early. With nth = 1 the first
        // match compares 1 and leaves 0, the second compares 0 and runs the probe, and later
        // matches see negative values, so the probe runs once.
        if (t == text && nth-- == 0) {
            seen = true;
            probe(*context, span);
        }
    };
    VisitTokens(document, true, &context, &composer);
    // Without this check a fixture that lacks the token would pass with none of the probe's
    // expectations run.
    EXPECT_TRUE(seen) << Utf8(text);
}

TEST(TreeContextTest, ClosureHeaderAndBody) {
    std::u16string code = u"<?php $f = function ($a) use ($b) { return $a; };";
    AtToken(code, u"$a", [](TreeContext& c, Span) { EXPECT_TRUE(Q::IsInLambdaFunctionHeader(c)); });
    AtToken(code, u"$b", [](TreeContext& c, Span) { EXPECT_TRUE(Q::IsInLambdaFunctionHeader(c)); });
    // The second $a stands in the closure's body, after the parameter and the use list, so the
    // header answer must turn false.
    AtToken(
        code, u"$a", [](TreeContext& c, Span) { EXPECT_FALSE(Q::IsInLambdaFunctionHeader(c)); }, 1);
    // A named function has a function header too, but no closure around it, so the lambda question
    // must say no while the general header questions say yes.
    AtToken(u"<?php function f($a) {}", u"$a", [](TreeContext& c, Span) {
        EXPECT_FALSE(Q::IsInLambdaFunctionHeader(c));
        EXPECT_TRUE(Q::IsAtFunctionDeclHeaderBounds(c) || Q::IsIn<DummyFunctionDeclHeader>(c));
        Span header;
        EXPECT_TRUE(Q::IsInDeclHeader<DummyFunctionDeclHeader>(c, header));
    });
}

TEST(TreeContextTest, BlockLevels) {
    AtToken(u"<?php class A { function f() { g(); } }", u"g",
            [](TreeContext& c, Span) { EXPECT_EQ(Q::ContextLevel(c), 2); });
    // The if has no braces, yet its body counts as a level of its own: class, function and if make
    // 3.
    AtToken(u"<?php class A { function f() { if ($x) g(); } }", u"g",
            [](TreeContext& c, Span) { EXPECT_EQ(Q::ContextLevel(c), 3); });
    AtToken(u"<?php g();", u"g", [](TreeContext& c, Span) { EXPECT_EQ(Q::ContextLevel(c), 0); });
}

TEST(TreeContextTest, ConditionHeaderOfAnElseif) {
    //                 0         1         2         3
    //                 0123456789012345678901234567890123456789
    std::u16string code = u"<?php if ($a) {} elseif ($bb) {} else {}";
    // Offset 24 is the elseif's opening parenthesis and the 5 units are "($bb)", both parentheses
    // included. The header of the leading if would start at 9.
    AtToken(code, u"$bb", [](TreeContext& c, Span span) {
        Span header;
        ASSERT_TRUE(Q::IsInConditionHeader(c, span, header));
        EXPECT_EQ(header, Span(24, 5));
        EXPECT_TRUE(Q::IsInStmntHeader(c, span, header));
    });
}

TEST(TreeContextTest, DefaultArmWidthAndOtherQuestions) {
    AtToken(u"<?php $x = match ($a) { 1, 2 => 'a', default => 'b' };", u"'b'", [](TreeContext& c, Span) {
        auto* arm = Q::Get<MatchArm>(c);
        ASSERT_NE(arm, nullptr);
        // The default arm has no condition list, so the width is that of the keyword itself, 7
        // letters.
        EXPECT_EQ(Q::GetFullLValueLength(*arm, c), 7);
    });
    // The width covers the whole condition list with its comma and space: "1, 22" is 5 units.
    AtToken(u"<?php $x = match ($a) { 1, 22 => 'a', default => 'b' };", u"'a'",
            [](TreeContext& c, Span) { EXPECT_EQ(Q::GetFullLValueLength(*Q::Get<MatchArm>(c), c), 5); });
    AtToken(u"<?php $s = \"a {$b} c\";", u"$b",
            [](TreeContext& c, Span) { EXPECT_TRUE(Q::IsInEncapsedExpression(c)); });
    AtToken(u"<?php $s = 'a';", u"'a'", [](TreeContext& c, Span) { EXPECT_FALSE(Q::IsInEncapsedExpression(c)); });
    AtToken(u"<?php $o = new class { };", u"{", [](TreeContext& c, Span) {
        Span span;
        EXPECT_TRUE(Q::IsInAnonymousType(c, span));
    });
    AtToken(u"<?php for ($i = 0; $i < 3; $i++) {}", u"$i", [](TreeContext& c, Span) {
        Span header;
        EXPECT_TRUE(Q::IsInForHeader(c, header));
        // The span runs from the parenthesis at 10 to the closing one at 31, both included, which
        // gives 22 units.
        EXPECT_EQ(header, Span(10, 22));
    });
}

// ---- the position stacks against the plain walk ----

Statement* PlainStatement(const TreeContext& c) {
    // Index 0 is the entry pushed last, so the first hit is the innermost statement. Element is
    // tested before use because an entry may have none.
    for (int32_t i = 0; i < c.Scope().Count(); ++i)
        if (c.Scope()[i].Element && c.Scope()[i].Element->AsStatement())
            return c.Scope()[i].Element->AsStatement();
    return nullptr;
}
template <class T>
T* PlainGet(const TreeContext& c) {
    for (int32_t i = 0; i < c.Scope().Count(); ++i)
        if (T* found = c.Scope()[i].As<T>())
            return found;
    return nullptr;
}
int PlainLevel(const TreeContext& c) {
    int level = 0;
    for (int32_t i = 0; i < c.Scope().Count(); ++i)
        level += c.Scope()[i].Kind == DummyKind::InsideBlockStmt;
    return level;
}
// Only the innermost closure decides. The entry at i - 1 is the one pushed directly after it: a
// header there means true, a block there means false, and a closure on top of the stack (i = 0)
// has nothing inside it yet, so false.
bool PlainLambdaHeader(const TreeContext& c) {
    for (int32_t i = 0; i < c.Scope().Count(); ++i)
        if (c.Scope()[i].As<LambdaFunctionExpr>())
            return i > 0 && (c.Scope()[i - 1].Kind == DummyKind::MethodDeclHeader ||
                             c.Scope()[i - 1].Kind == DummyKind::FunctionDeclHeader ||
                             c.Scope()[i - 1].Kind == DummyKind::TypeDeclHeader);
    return false;
}

TEST(TreeContextTest, PositionStacksAnswerLikeThePlainWalk) {
    // The fixture holds an if, a closure, interpolated text, a loop, a class and an arrow
    // function, so the types asked for below can turn up among the pushed elements.
    Document document(u"<?php if ($a) { $f = function ($x) { return \"a {$x} b\"; }; while (1) { g(<<<E\n$q\nE); } }"
                      u" class K { function m() { return [1 => fn() => 2]; } }");
    ASSERT_NE(document.Root(), nullptr);
    std::vector<LangElement*> elements;
    std::vector<LangElement*> pending{document.Root()};
    while (!pending.empty()) {
        LangElement* element = pending.back();
        pending.pop_back();
        elements.push_back(element);
        for (LangElement* child : php::syntax::query::QueryExtensions::Children(element))
            if (child)
                pending.push_back(child);
    }
    ASSERT_GT(elements.size(), 20u);
    // A fixed seed repeats the same sequence on each run, so a mismatch can be reproduced.
    std::mt19937 random(41);
    for (int round = 0; round < 200; ++round) {
        TreeContext context(document.Root());
        // Owns the dummies for the whole round, since the context gets raw pointers. Holding them
        // by unique_ptr keeps their addresses unchanged when the vector grows.
        std::vector<std::unique_ptr<DummyElement>> dummies;
        int depth = 0;
        for (int step = 0; step < 300; ++step) {
            // Values 0 to 2 pop, 3 to 6 push an element and 7 to 9 push a dummy. A pop drawn at
            // depth 0 falls through to the element push. Pushes outnumber pops, so the stack gains
            // about 120 entries over 300 steps.
            int choice = static_cast<int>(random() % 10);
            if (choice < 3 && depth > 0) {
                context.Pop();
                --depth;
            } else if (choice < 7) {
                context.Push(elements[random() % elements.size()]);
                ++depth;
            } else {
                // The element is drawn whatever its kind, so dummies also sit on nodes that are no
                // declarations, and orders come up that a real tree would not give.
                LangElement* decl = elements[random() % elements.size()];
                switch (random() % 5) {
                case 0:
                    dummies.push_back(std::make_unique<DummyInsideBlockStmt>(decl));
                    break;
                case 1:
                    dummies.push_back(std::make_unique<DummyMethodDeclHeader>(decl, Span(0, 1)));
                    break;
                case 2:
                    dummies.push_back(std::make_unique<DummyFunctionDeclHeader>(decl, Span(0, 1)));
                    break;
                case 3:
                    dummies.push_back(std::make_unique<DummyTypeDeclHeader>(decl, Span(0, 1)));
                    break;
                default:
                    dummies.push_back(std::make_unique<DummyInsideArrayValueWithIndex>(Span(0, 1)));
                    break;
                }
                context.Push(dummies.back().get());
                ++depth;
            }
            // Compared after each push and pop, so a position left behind by a pop shows at once.
            // Equal pointers mean the same innermost entry was found, not merely one of the right
            // type.
            ASSERT_EQ(Q::Get<Statement>(context), PlainStatement(context));
            ASSERT_EQ(Q::ContextLevel(context), PlainLevel(context));
            ASSERT_EQ(Q::IsInEncapsedExpression(context), PlainGet<EncapsedExpression>(context) != nullptr);
            ASSERT_EQ(Q::Get<StringEncapsedExpression>(context), PlainGet<StringEncapsedExpression>(context));
            ASSERT_EQ(Q::Get<LambdaFunctionExpr>(context), PlainGet<LambdaFunctionExpr>(context));
            ASSERT_EQ(Q::Get<IfStmt>(context), PlainGet<IfStmt>(context));
            ASSERT_EQ(Q::Get<DummyMethodDeclHeader>(context), PlainGet<DummyMethodDeclHeader>(context));
            ASSERT_EQ(Q::Get<DummyTypeDeclHeader>(context), PlainGet<DummyTypeDeclHeader>(context));
            ASSERT_EQ(Q::Get<DummyInsideBlockStmt>(context), PlainGet<DummyInsideBlockStmt>(context));
            ASSERT_EQ(Q::IsInLambdaFunctionHeader(context), PlainLambdaHeader(context));
        }
    }
}

TEST(TreeContextTest, IsInStmtStopsAtClosureBodiesAndAnonymousClasses) {
    AtToken(u"<?php $a = [f(function () { g(); })];", u"g", [](TreeContext& c, Span) {
        Span span;
        EXPECT_TRUE(Q::IsInStmt<DirectFcnCall>(c, span)); // g() itself
        // The array does enclose g(), but the closure's body lies between them and ends the
        // search.
        EXPECT_FALSE(Q::IsInStmt<ArrayEx>(c, span));
    });
    // An arrow function's body is an expression, so the search passes through it to the array. The
    // span starts at the bracket at 11 and covers 17 units, up to the closing bracket.
    AtToken(u"<?php $a = [f(fn () => g())];", u"g", [](TreeContext& c, Span) {
        Span span;
        EXPECT_TRUE(Q::IsInStmt<ArrayEx>(c, span));
        EXPECT_EQ(span, Span(11, 17));
    });
    AtToken(u"<?php $a = [new class { function m() { h(); } }];", u"h", [](TreeContext& c, Span) {
        Span span;
        EXPECT_FALSE(Q::IsInStmt<ArrayEx>(c, span));
    });
}

TEST(TreeContextTest, ScopeStackAndDummyArguments) {
    ScopeStack<int> stack;
    EXPECT_THROW(stack.Pop(), InvalidOperationException);
    for (int i = 0; i < 10; ++i)
        stack.Push(i);
    // Index 0 is the top and the highest index the oldest entry. The plain walks above depend on
    // this order to meet inner entries first.
    EXPECT_EQ(stack[0], 9);
    EXPECT_EQ(stack[9], 0);
    EXPECT_EQ(stack.FirstOrDefault(), 9);
    EXPECT_THROW(DummyMethodDeclHeader(nullptr, Span(0, 1)), ArgumentNullException);
    EXPECT_THROW(DummyInsideBlockStmt(nullptr), ArgumentNullException);
    EXPECT_THROW(Q::GetElementAfter(nullptr, nullptr), ArgumentNullException);
}

} // namespace
} // namespace quorvale::testing::formatter

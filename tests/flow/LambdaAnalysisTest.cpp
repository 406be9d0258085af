// Closures met during an analysis: the return type they give back, and the
// parameter types a closure takes from the callable it is passed as.
#include "FlowTestSupport.h"

#include "flow/FlowAnalysis.h"
#include "flow/LambdaHelper.h"
#include "flow/RoutineAnalysis.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/ExpressionValue.h"
#include "types/RoutineHelpers.h"
#include "types/TypeRefMaskParser.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using nodes::typeref::TypeRefMask;
using testing::Parse;

/// The literal visitor, which also returns literals, asks for the type of
/// every closure it meets (passing it as `Expected`, a PHPDoc type) and
/// notes the answers; closure bodies are their own routines.
class ClosureVisitor final : public testing::LiteralsVisitor {
public:
    using LiteralsVisitor::LiteralsVisitor;
    // Static, because the analysis creates the visitors itself through the factory and a test
    // never holds one. A test sets this before it starts the analysis; while empty, no callable is
    // expected.
    static inline std::u16string Expected;
    // One text per closure met, in the order of the meetings, gathered from all visitor instances.
    // It grows until cleared, so a test that loops over rows clears it for each row.
    static inline std::vector<std::string> Met;

    // Runs while the enclosing routine is analysed, so `Table()` is that routine's table and not
    // the closure's. The expected PHPDoc type is parsed into that table's context, as the bits of
    // a mask mean something only within the context that numbered them.
    void VisitLambdaFunctionExpr(LambdaFunctionExpr& x) override {
        // Stays the zero mask when `Expected` is empty, which tells `HandleLambdaExpr` that no
        // callable type is known.
        TypeRefMask expected;
        if (!Expected.empty()) {
            const auto routine = Table().Routine();
            expected = typeref::TypeRefMaskParser::GetTypeMask(Table().Context(), Expected, routine->NamingCtx(),
                                                               routine.get());
        }
        // The answer is the closure's return type, turned into text at once while its table is at
        // hand.
        Met.push_back(testing::MaskText(Table(), HandleLambdaExpr(x, expected)));
    }
    // Only a `return` of an integer literal adds to the result: `return 1;` flows an int into the
    // routine's return type, while `return;` or `return $x;` adds nothing. That is all the bodies
    // of these tests need.
    void VisitJumpStmt(JumpStmt& x) override {
        ExpressionValue::Value value;
        if (x.Type() == JumpStmt::Types::Return && x.Expression() &&
            ExpressionValue::TryGetValue(x.Expression(), value) && std::holds_alternative<int64_t>(value))
            Table().FlowThroughReturn(Table().Context().GetIntTypeMask());
    }
};

// The visitor factory and the two static fields outlive a single test, so each test starts with
// them reset and leaves no factory behind.
class LambdaAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClosureVisitor::Expected.clear();
        ClosureVisitor::Met.clear();
        // Has to be installed before a test starts an analysis, since the visitors are made
        // through it.
        State::SetVisitorFactory([](LocalsTable& table, std::stop_token stop) {
            return std::make_unique<ClosureVisitor>(table, std::move(stop));
        });
    }
    // Without this, tests of other suites in the same process would go on being analysed by
    // `ClosureVisitor`.
    void TearDown() override { State::SetVisitorFactory(nullptr); }
};

// A declared or documented return type wins over the body: `function(): string { return 1; }`
// answers string although the body returns an int. Without either, the body's own analysis
// decides, and an empty body gives void.
TEST_F(LambdaAnalysisTest, ReturnTypeOfAClosureMetDuringAnalysis) {
    const std::pair<const char16_t*, const char*> rows[] = {
        {u"function(): string { return 1; }", "string"},
        {u"/** @return string */ function() { return 1; }", "string"},
        {u"function() { return 1; }", "int"},
        {u"fn() => 1", "int"},
        {u"function() { }", "void"},
    };
    for (const auto& [closure, expected] : rows) {
        ClosureVisitor::Met.clear();
        auto parsed = Parse(u"<?php function f() { $k = " + std::u16string(closure) + u"; }");
        AnalysisChain chain;
        ASSERT_TRUE(
            FlowAnalysis::AnalyseRoutine(parsed.Routine(u"f"), std::make_shared<testing::VersionedTables>(1), chain));
        // One meeting exactly: a second entry would mean that the closure expression was visited
        // twice in a single analysis of `f`.
        ASSERT_EQ(ClosureVisitor::Met.size(), 1u) << text::Utf16ToUtf8(closure);
        EXPECT_EQ(ClosureVisitor::Met[0], expected) << text::Utf16ToUtf8(closure);
        // The locals table is found on the closure's routine although only `f` was asked for, so
        // meeting the closure is what started its analysis.
        EXPECT_NE(RoutineHelpers::GetLocalsTable(*parsed.Routine(u"{closure}")), nullptr)
            << "the closure was analysed: " << text::Utf16ToUtf8(closure);
    }
}

// When the closure's analysis is already taken, its result is not available and only the native
// return type can answer. The second row shows that `@return string` does not stand in for it
// here: the answer is mixed, not string.
TEST_F(LambdaAnalysisTest, AClosureThatCannotBeAnalysedGivesItsDeclaredTypeOrAllOnes) {
    for (const auto& [closure, expected] : {std::pair{u"function() { return 1; }", "mixed"},
                                            std::pair{u"/** @return string */ function() { return 1; }", "mixed"},
                                            std::pair{u"function(): int { }", "int"}}) {
        ClosureVisitor::Met.clear();
        auto parsed = Parse(u"<?php function f() { $k = " + std::u16string(closure) + u"; }");
        // Another thread runs the closure's analysis.
        RoutineAnalysisStatus& status = RoutineAnalysis::EnsureAnalysisStatus(*parsed.Routine(u"{closure}"));
        // Set on the closure's own status and before `f` is analysed, so that the meeting finds
        // the closure busy.
        status.InProgress.store(1);
        AnalysisChain chain;
        FlowAnalysis::AnalyseRoutine(parsed.Routine(u"f"), nullptr, chain);
        status.InProgress.store(0);
        ASSERT_FALSE(ClosureVisitor::Met.empty());
        // The number of meetings is left open here; each answer has to be the fallback type.
        for (const std::string& met : ClosureVisitor::Met)
            EXPECT_EQ(met, expected) << text::Utf16ToUtf8(closure);
    }
}

// The same question asked through `AnalyseStateAt`, which analyses `f` up to a position instead of
// as a whole. With the closure free to be analysed, the undeclared one answers int again.
TEST_F(LambdaAnalysisTest, TheStateAtAPositionAsksTheHelper) {
    // The helper keeps the subclasses of a declared class.
    const std::pair<const char16_t*, const char*> rows[] = {
        {u"function(): A { }", "A"},
        {u"/** @return string */ function() { return 1; }", "string"},
        {u"function() { return 1; }", "int"},
    };
    for (const auto& [closure, expected] : rows) {
        ClosureVisitor::Met.clear();
        auto parsed = Parse(u"<?php class A {} function f() { $k = " + std::u16string(closure) + u"; $z = 1; }");
        const auto routine = parsed.Routine(u"f");
        // The source ends in `$z = 1; }`, so two characters before the end of `f` lies behind the
        // last statement, and the closure is met on the way there.
        State::AnalyseStateAt(nullptr, routine->Element()->Span().End() - 2, routine, nullptr, 0);
        ASSERT_FALSE(ClosureVisitor::Met.empty());
        EXPECT_EQ(ClosureVisitor::Met[0], expected) << text::Utf16ToUtf8(closure);
    }
    // Asks a helper directly, because the property of interest is a flag of the returned mask and
    // the rows above compare only its text.
    auto parsed = Parse(u"<?php class A {} function f() { $k = function(): A { }; }");
    LambdaHelper helper;
    std::unique_ptr<LocalsState> state;
    auto table = LocalsTable::Create(parsed.Routine(u"f"), nullptr, state);
    const LambdaMeeting meeting{table->Context(),     {},     nullptr, *parsed.All<LambdaFunctionExpr>()[0],
                                parsed.Routine(u"f"), nullptr};
    EXPECT_TRUE(helper.HandleLambdaExpr(meeting).IncludesSubclasses());
}

// The types reach the closure by way of `f`: its analysis meets the closure, passes `Expected` as
// the callable type, and the state inside the closure then starts with the parameter types found.
TEST_F(LambdaAnalysisTest, ParametersTakeTheTypesOfTheExpectedCallable) {
    // Two callables of different length, so that each position tells which one answered: int for
    // the first two parameters of the first, float for the three of the second.
    ClosureVisitor::Expected = u"(Closure(int, int): void)|(callable(float, float, float): void)";
    auto parsed = Parse(u"<?php function f() { g(function($a, string $b, $c, $d) { $z = 1; }); }");
    const auto closure = parsed.Routine(u"{closure}");
    const int32_t caret = static_cast<int32_t>(parsed.All<ExpressionStmt>().back()->Span().End());
    auto result = State::AnalyseStateAt(nullptr, caret, closure, nullptr, 0);
    const LocalsTable& table = *result.Analysis->Table;
    auto typeOf = [&](std::u16string_view name) {
        return testing::MaskText(table, result.State->GetVarTypeAt(table.GetVarIndex(name)));
    };
    EXPECT_EQ(typeOf(u"a"), "int") << "the first callable that knows the position";
    EXPECT_EQ(typeOf(u"b"), "string") << "a declared type stays";
    EXPECT_EQ(typeOf(u"c"), "float") << "only the second callable knows the third parameter";
    // Neither callable has a fourth parameter.
    EXPECT_EQ(typeOf(u"d"), "mixed");

    const auto parameters = parsed.All<FormalParam>();
    const auto inferred = GetInferredType(*parameters[0]);
    ASSERT_NE(inferred, nullptr) << "the inferred type is kept on the parameter";
    // The mask is printed with the context stored beside it, not with the table's, since its bits
    // belong to that context.
    EXPECT_EQ(text::Utf16ToUtf8(inferred->Context->ToString(inferred->Mask)), "int");
    // `$b` has a declared type, so nothing is inferred for it.
    EXPECT_EQ(GetInferredType(*parameters[1]), nullptr);

    // The field is static, so it must be emptied before the second half can show a closure that
    // gets no expected type.
    ClosureVisitor::Expected.clear();
    auto plain = Parse(u"<?php function f() { g(function($a) { $z = 1; }); }");
    const int32_t end = static_cast<int32_t>(plain.All<ExpressionStmt>().back()->Span().End());
    auto unexpected = State::AnalyseStateAt(nullptr, end, plain.Routine(u"{closure}"), nullptr, 0);
    EXPECT_EQ(testing::MaskText(*unexpected.Analysis->Table, unexpected.State->GetVarTypeAt(0)), "mixed")
        << "met where no callable is expected";
}

} // namespace
} // namespace quorvale::php::controlflow::analysis

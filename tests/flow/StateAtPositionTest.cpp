// The state at a position: either side of an assignment, inside branches and
// loops, and positions between statements.
#include "FlowTestSupport.h"

#include "flow/RoutineAnalysis.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/RoutineHelpers.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using testing::LiteralsVisitor;

class StateAtPositionTest : public ::testing::Test {
protected:
    // The factory is static on State, not part of one analysis, so it has to be set before a
    // test's first TypeAt call and taken back after the test.
    void SetUp() override {
        State::SetVisitorFactory([](LocalsTable& table, std::stop_token stop) {
            return std::make_unique<LiteralsVisitor>(table, std::move(stop));
        });
    }
    // Without this, LiteralsVisitor would stay installed for tests of other fixtures that run
    // later in the same process.
    void TearDown() override { State::SetVisitorFactory(nullptr); }
};

/// The type of `variable` at the "|" of `code` (removed before parsing).
std::string TypeAt(std::u16string code, std::u16string_view variable, int32_t mode = 0,
                   std::u16string_view routineName = u"f") {
    // The offset is taken before the marker is erased, so afterwards it names the character that
    // followed the marker. The first "|" is the one used, so a snippet cannot have a union type or
    // an "or" before it. With no marker at all, erase throws std::out_of_range.
    const std::size_t caret = code.find(u'|');
    code.erase(caret, 1);
    auto parsed = testing::Parse(code);
    auto routine = parsed.Routine(routineName);
    const LangElement* element = testing::InnermostElementAt(parsed, static_cast<int32_t>(caret));
    auto result = State::AnalyseStateAt(element, static_cast<int32_t>(caret), routine, nullptr, mode);
    // A negative index means that the routine's table has no such variable. That is reported as
    // text of its own, so it cannot be mistaken for a type.
    const int32_t index = result.Analysis->Table->GetVarIndex(variable);
    if (index < 0)
        return "(no local)";
    std::string text = testing::MaskText(*result.Analysis->Table, result.State->GetVarTypeAt(index));
    // The suffix makes the plain comparisons stricter: expecting "int" also demands that the
    // analysis reached the caret, since an answer it did not reach would read "int (snapshot)".
    if (!result.Reached)
        text += " (snapshot)";
    return text;
}

TEST_F(StateAtPositionTest, EitherSideOfAnAssignment) {
    const std::u16string code = u"<?php function f() { $x = 1; $x = 'a|bc'; $y = true; }";
    // The caret is within the literal 'abc', which is evaluated before the assignment takes
    // effect, so $x still has the type of 1.
    EXPECT_EQ(TypeAt(code, u"x"), "int") << "inside the value: the state before";
    EXPECT_EQ(TypeAt(u"<?php function f() { $x = 1; $|x = 'abc'; $y = true; }", u"x"), "string")
        << "on the target: the state after";
    EXPECT_EQ(TypeAt(u"<?php function f() { $x = 1; $x = 'abc'; | $y = true; }", u"x"), "string");
    EXPECT_EQ(TypeAt(u"<?php function f() { $x = 1; |$x = 'abc'; }", u"x", 1), "int")
        << "mode 1 answers before the statement";
}

TEST_F(StateAtPositionTest, BranchesAndLoops) {
    // Only the branch around the caret counts here: the int from before the `if` is overwritten,
    // and the bool of the other branch never flows in.
    EXPECT_EQ(TypeAt(u"<?php function f() { $x = 1; if (c()) { $x = 'a'; |d(); } else { $x = true; } }", u"x"),
              "string");
    // Behind the `if` both branches meet. Each of them assigns $x, so the int is gone and string
    // and bool are joined.
    EXPECT_EQ(TypeAt(u"<?php function f() { $x = 1; if (c()) { $x = 'a'; } else { $x = true; } |d(); }", u"x"),
              "bool|string");
    // The loop head is passed again with what the body assigned.
    EXPECT_EQ(TypeAt(u"<?php function f() { $x = 1; while (c()) { |d(); $x = 'a'; } }", u"x"), "int|string");
}

TEST_F(StateAtPositionTest, AFileWithoutStatementsAnswersItsEntryState) {
    // Typing into a new file: no block holds or borders the caret.
    for (std::u16string code : {u"<?php |", u"<?php |\n", u"<?php\n|", u"<?php |?>"}) {
        const std::size_t caret = code.find(u'|');
        code.erase(caret, 1);
        auto parsed = testing::Parse(code);
        auto routine = parsed.Routine(u"{main}");
        // Declared outside the macro because the assignment happens inside ASSERT_NO_THROW, while
        // the checks below still need the result.
        State::StateAt result;
        ASSERT_NO_THROW(result = State::AnalyseStateAt(nullptr, static_cast<int32_t>(caret), routine, nullptr, 0))
            << text::Utf16ToUtf8(code);
        ASSERT_TRUE(result.State);
        // No snippet mentions $x, so a lookup must work on the empty routine's table and find
        // nothing.
        EXPECT_LT(result.Analysis->Table->GetVarIndex(u"x"), 0);
    }
}

TEST_F(StateAtPositionTest, ClosureCapturesTheEnclosingStateWhereItStands) {
    // $a is int, then string, then bool once the closure has been created, so each wrong point of
    // capture would show as a different type.
    const std::u16string code =
        u"<?php function f() { $a = 1; $a = 'x'; $g = function() use ($a, $b) { $c = 1; | }; $a = true; }";
    EXPECT_EQ(TypeAt(code, u"a", 0, u"{closure}"), "string") << "the value before the closure, not after";
    EXPECT_EQ(TypeAt(code, u"c", 0, u"{closure}"), "int");
    EXPECT_EQ(TypeAt(code, u"b", 0, u"{closure}"), "mixed") << "unknown to the enclosing routine";
    // An arrow function captures what it reads without a `use` clause.
    const std::u16string arrow = u"<?php function f($p) { $a = 1; $a = 'x'; $g = fn() => $a . $p . $b . | 1; $a = 2; }";
    EXPECT_EQ(TypeAt(arrow, u"a", 0, u"{closure}"), "string");
    // $p is a parameter without a declared type, so the enclosing routine knows it but can say no
    // more than mixed. $b below is not known there at all, which gives void for an arrow function
    // and mixed for a `use` clause.
    EXPECT_EQ(TypeAt(arrow, u"p", 0, u"{closure}"), "mixed");
    EXPECT_EQ(TypeAt(arrow, u"b", 0, u"{closure}"), "void") << "unknown to the enclosing routine";
}

TEST_F(StateAtPositionTest, AnElementOutsideTheTreeIsVisitedWithTheState) {
    auto parsed = testing::Parse(u"<?php function f() { $x = 1; $x = 'a'; }");
    // The statement analysed below points into this tree, so `extra` has to stay alive until the
    // checks are done.
    auto extra = testing::Parse(u"<?php $probe = 7;");
    auto routine = parsed.Routine(u"f");
    const auto* statement = extra.Root().Statements()[0];
    // Offset 38 is the blank after `$x = 'a';`, which takes up 29 to 37, so $x is already a string
    // there.
    auto result = State::AnalyseStateAt(statement, 38, routine, nullptr, 0);
    const auto& table = *result.Analysis->Table;
    ASSERT_GE(table.GetVarIndex(u"probe"), 0) << "the element's variables join the table";
    EXPECT_EQ(testing::MaskText(table, result.State->GetVarTypeAt(table.GetVarIndex(u"probe"))), "int");
    EXPECT_EQ(testing::MaskText(table, result.State->GetVarTypeAt(table.GetVarIndex(u"x"))), "string");
    // The table has gained $probe from a foreign tree, so it must stay with the result and not
    // become the routine's own.
    EXPECT_EQ(RoutineHelpers::GetLocalsTable(*routine), nullptr) << "nothing is stored on the routine";
}

// `static` and by-reference captures ask for a second pass on every pass of
// the expression analysis: the answer comes from the second pass, not from
// the table's snapshot.
TEST(StateAtPositionSecondPassTest, RoutinesAskingForASecondPassOnEveryPassAreAnswered) {
    // These run without the fixture, so LiteralsVisitor is not installed. Comparing with plain
    // "int" also rules out the " (snapshot)" ending that TypeAt adds to an unreached answer.
    for (const char16_t* code : {u"<?php function f() { static $n = 0; $x = 1; | }",
                                 u"<?php function f() { $x = 1; $g = function () use (&$n) {}; | }"})
        EXPECT_EQ(TypeAt(code, u"x"), "int") << text::Utf16ToUtf8(code);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis

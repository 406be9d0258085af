// What expression inference and condition narrowing give the variables of a
// routine, read through the state at a position.
#include "FlowTestSupport.h"

#include "flow/ExpressionAnalysisVisitor.h"
#include "flow/RoutineAnalysis.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/ReturnsStaticTag.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;

/// The type of `variable` at the "^" of `code` (removed before parsing), in
/// the routine `f` unless another is named; with its known value when asked.
std::string TypeAt(std::u16string code, std::u16string_view variable, bool withValue = false,
                   std::u16string_view routineName = u"f", int32_t mode = 0) {
    // The first caret in the code is taken as the marker, so a PHP `^` operator may not stand
    // before it. Code with no caret gives npos, on which `erase` throws std::out_of_range. `code`
    // is the function's own copy, so the caller's text keeps its marker.
    const std::size_t caret = code.find(u'^');
    // With the marker gone, its index is the offset of the character that followed it. In `<?php
    // $^t` the caret is at 7; afterwards `$t` starts at 6 and offset 7 is the `t`, inside the
    // variable. The same number therefore serves for the element lookup and for the analysis.
    code.erase(caret, 1);
    auto parsed = testing::Parse(code);
    auto routine = parsed.Routine(routineName);
    const LangElement* element = testing::InnermostElementAt(parsed, static_cast<int32_t>(caret));
    auto result = State::AnalyseStateAt(element, static_cast<int32_t>(caret), routine, nullptr, mode);
    // A negative index means the table has no such variable. It has to be turned away here,
    // because the index is cast to an unsigned type further down to read `Vars()`.
    const int32_t index = result.Analysis->Table->GetVarIndex(variable);
    if (index < 0)
        return "(no local)";
    // The answer is built by appending in a fixed order: types, " (unassigned)", " (snapshot)",
    // then the value. An expected text must follow that order, and a plain "int" also claims that
    // the variable counts as assigned and that the position was reached.
    std::string text = testing::MaskText(*result.Analysis->Table, result.State->GetVarTypeAt(index));
    // Parameters count as assigned whatever the state's bits say.
    if (!result.State->IsVarInitialized(index) &&
        result.Analysis->Table->Vars()[static_cast<std::size_t>(index)].Kind() != LocalKind::Parameter)
        text += " (unassigned)";
    if (!result.Reached)
        text += " (snapshot)";
    // Values are printed on request only, so a row without the flag says nothing about them. A
    // null that is known is the monostate alternative and prints " = null", while " = ?" means
    // that the state knows no value. Kinds without a branch of their own, such as bool, print " =
    // (other)".
    if (withValue) {
        FactValue value;
        if (!result.State->TryGetVarValue(variable, value))
            text += " = ?";
        else if (std::holds_alternative<std::monostate>(value))
            text += " = null";
        else if (const auto* integer = std::get_if<int64_t>(&value))
            text += " = " + std::to_string(*integer);
        else if (const auto* string = std::get_if<std::u16string>(&value))
            text += " = '" + text::Utf16ToUtf8(*string) + "'";
        else
            text += " = (other)";
    }
    return text;
}

// One row of a table: code with its caret, the variable to read there and the exact text `TypeAt`
// must give.
struct Case {
    const char16_t* Code;
    const char16_t* Variable;
    const char* Expected;
    // The default lets rows leave the flag out. A row that sets it must expect the value part too,
    // as in "string = ?".
    bool WithValue = false;
};

// Rows are read in the routine `f` with mode 0, the defaults of `TypeAt`; a test that needs
// another mode has to call `TypeAt` itself. A failed row does not stop the later ones, and the
// message prints its code with the caret still in place.
void ExpectCases(std::span<const Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(TypeAt(c.Code, c.Variable, c.WithValue), c.Expected) << text::Utf16ToUtf8(c.Code);
}

TEST(ExpressionInferenceTest, LiteralsOperatorsAndAssignments) {
    const Case cases[] = {
        {u"<?php function f() { $x = \"12\"; ^ }", u"x", "int|string"},
        {u"<?php function f() { $x = \"1.5e3\"; ^ }", u"x", "float|string"},
        {u"<?php function f() { $x = \"abc\"; ^ }", u"x", "string"},
        {u"<?php function f() { $x = \" -7 \"; ^ }", u"x", "int|string"},
        {u"<?php function f() { $x = \"0x1A\"; ^ }", u"x", "string"},
        {u"<?php function f() { $x = \"1e\"; ^ }", u"x", "string"},
        {u"<?php function f() { $x = \"99999999999999999999\"; ^ }", u"x", "float|string"},
        {u"<?php function f() { $x = \"inf\"; ^ }", u"x", "string"},
        {u"<?php function f() { $x = 1 + 2; ^ }", u"x", "int"},
        {u"<?php function f() { $x = 1 + 2.5; ^ }", u"x", "float"},
        {u"<?php function f() { $x = 2 * 1.5; ^ }", u"x", "float"},
        {u"<?php function f() { $x = 7 / 2; ^ }", u"x", "float|int"},
        {u"<?php function f() { $x = 2 ** 3; ^ }", u"x", "float|int"},
        {u"<?php function f() { $x = '3' * 2; ^ }", u"x", "float|int"},
        {u"<?php function f() { $x = [1] + ['a']; ^ }", u"x", "array<int|string>"},
        {u"<?php function f() { $x = 'a' . 1; ^ }", u"x", "string"},
        {u"<?php function f() { $x = 1 < 2; ^ }", u"x", "bool"},
        {u"<?php function f() { $x = (string)1; ^ }", u"x", "string"},
        {u"<?php function f() { $x = (int)'1'; ^ }", u"x", "int"},
        {u"<?php function f() { $x = -1.5; ^ }", u"x", "float"},
        {u"<?php function f() { $x = null; $y = $x ?? 'd'; ^ }", u"y", "string"},
        {u"<?php function f() { $x = 1; $y = $x; ^ }", u"y", "int"},
        {u"<?php function f() { $y = ($x = 'a'); ^ }", u"y", "string"},
        {u"<?php function f() { $i = 1; $i++; ^ }", u"i", "int"},
        {u"<?php function f() { $i = 1.5; $i++; ^ }", u"i", "float|int"},
        {u"<?php function f() { $i = 'a'; $i++; ^ }", u"i", "string"},
        {u"<?php function f(?string $s) { $s .= 1; ^ }", u"s", "string"},
        {u"<?php function f(?string $n) { $n ?\?= 5; ^ }", u"n", "int|string"},
        {u"<?php function f() { $n = 1; $n += 2; ^ }", u"n", "int"},
        {u"<?php function f() { $n = 1; $n -= 0.5; ^ }", u"n", "float"},
        {u"<?php function f() { $x = 'a'; $y = &$x; $y = 1; ^ }", u"y", "int"},
        {u"<?php function f() { $y = &$x; ^ }", u"x", "null"},
        {u"<?php function f() { $x = 1; unset($x); ^ }", u"x", "void (unassigned)"},
    };
    ExpectCases(cases);
}

TEST(ExpressionInferenceTest, ArraysAndDestructuring) {
    // Shape keys print in sorted order, so `k` written before `j` comes out as "array{j: string,
    // k: int}". Destructuring a literal follows each item, giving `$d` just string; the same
    // literal read through `$s` gives `$d` "bool|string", the types of all the inner items
    // together.
    const Case cases[] = {
        {u"<?php function f() { $a = []; ^ }", u"a", "array"},
        {u"<?php function f() { $a = []; $a[] = 1; ^ }", u"a", "int[]"},
        {u"<?php function f() { $a = []; $a[] = 1; $a[] = 'x'; ^ }", u"a", "array<int|string>"},
        {u"<?php function f() { $a = ['k' => 1, 'j' => 'x']; ^ }", u"a", "array{j: string, k: int}"},
        {u"<?php function f() { $a = ['k' => 1, 'j' => 'x']; $r = $a['k']; ^ }", u"r", "int"},
        {u"<?php function f() { [$p, $q] = [1, 'a']; ^ }", u"p", "int"},
        {u"<?php function f() { [$p, $q] = [1, 'a']; ^ }", u"q", "string"},
        {u"<?php function f() { $arr = ['x' => 1.5]; ['x' => $r] = $arr; ^ }", u"r", "float"},
        // A nested list takes its keys from the nested item, not the outer one.
        {u"<?php function f() { [$b, [$c, $d]] = [null, [true, 'z']]; ^ }", u"c", "bool"},
        {u"<?php function f() { [$b, [$c, $d]] = [null, [true, 'z']]; ^ }", u"d", "string"},
        {u"<?php function f() { [$b, ['k' => $c]] = [null, ['k' => 1.5]]; ^ }", u"c", "float"},
        {u"<?php function f() { $s = [null, [true, 'z']]; [$b, [$c, $d]] = $s; ^ }", u"d", "bool|string"},
        // A reference to an item may write anything into the array, once.
        {u"<?php function f() { $r = [1]; $s = &$r[0]; ^ }", u"r", "array"},
        {u"<?php function f() { $r = [1]; $s = &$r[0]; $s = &$r[1]; $b = 1.5; ^ }", u"b", "float"},
        {u"<?php function f() { $a = [[[1]]]; ^ }", u"a", "array[]"},
        {u"<?php function f() { foreach ([1, 2] as $v) { ^ } }", u"v", "int"},
    };
    ExpectCases(cases);
}

TEST(ExpressionInferenceTest, ClosuresDocCommentsAndIndirectWrites) {
    // Some rows share their code and differ in the variable read: the annotation types `$y`, and
    // the assignment below it still types `$x`. A write through `$$name` has no name to go by, so
    // its int reaches `$b`, which nothing else assigns. With the literal name in `${'n'}` the
    // write replaces the earlier string of `$n`.
    const Case cases[] = {
        {u"<?php function f() { $f = fn() => 1; ^ }", u"f", "(callable():int)"},
        {u"<?php function f() { $f = strlen(...); ^ }", u"f", "Closure"},
        {u"<?php class Foo {} function f() { /** @var Foo $y */\n $x = 'a'; $^z = $y; }", u"y", "Foo"},
        {u"<?php class Foo {} function f() { /** @var Foo $y */\n $x = 'a'; $^z = $y; }", u"x", "string"},
        {u"<?php class Foo {} class K { public $p; function f() { /** @var Foo $this->p */\n $x = $this->p; ^ } }",
         u"x", "Foo"},
        {u"<?php class Foo {} function f(array $a) { /** @var Foo $a[\"k\"] */\n $x = $a['k']; ^ }", u"x", "Foo"},
        {u"<?php class Foo {} function f(array $a) { /** @var Foo $a['k'] */\n $a['k'] = 1; $x = $a['k']; ^ }", u"x",
         "int|mixed"},
        {u"<?php function f($name) { $a = 1; $b; $$name = 1; ^ }", u"b", "int"},
        {u"<?php function f() { $n = 'a'; ${'n'} = 1; ^ }", u"n", "int"},
        {u"<?php function f() { static $s = 1; ^ }", u"s", "int"},
        {u"<?php function f() { global $g; ^ }", u"g", "mixed"},
        {u"<?php function f() { preg_match('/a/', 'a', $m); ^ }", u"m", "mixed"},
    };
    ExpectCases(cases);
}

TEST(ExpressionInferenceTest, ReturnOfThisInATraitReturnsStatic) {
    // Through a variable, which only the analysis follows.
    auto parsed =
        testing::Parse(u"<?php trait T { function f() { $self = $this; return $self; } function g() { return 1; } }");
    // The tags read below are a result of the analysis, so both routines must be analysed first.
    // No element or position is of interest here, hence null and 0.
    for (const char16_t* name : {u"f", u"g"}) {
        auto routine = parsed.Routine(name);
        auto result = State::AnalyseStateAt(nullptr, 0, routine, nullptr);
        ASSERT_TRUE(result.Analysis);
    }
    const auto* f = parsed.Routine(u"f")->Element();
    const auto* g = parsed.Routine(u"g")->Element();
    EXPECT_TRUE(helpers::ReturnsStaticTag::Has(f));
    // The counterpart of `f`: tagging every method of a trait would satisfy the check above but
    // not this one.
    EXPECT_FALSE(helpers::ReturnsStaticTag::Has(g));
}

TEST(ExpressionInferenceTest, ComparisonsNarrowEachBranch) {
    // The caret stands in the first statement of a branch, so what is read is the state the
    // condition hands to that branch, before the branch assigns anything itself.
    const char16_t* strict = u"<?php function f(?string $x) { if ($x === null) { $^t = 1; } else { $e = 1; } }";
    const char16_t* strictElse = u"<?php function f(?string $x) { if ($x === null) { $t = 1; } else { $^e = 1; } }";
    const char16_t* flipped = u"<?php function f(?string $x) { if (null !== $x) { $^t = 1; } }";
    // Strict equality replaces the type: an int parameter compared with `=== 'a'` reads "string =
    // 'a'". Loose equality with null adds null to array, since an empty array equals null as well,
    // and `!= null` takes null away. An ordering such as `$n < 5` leaves the type alone.
    const Case cases[] = {
        {strict, u"x", "null = null", true},
        {strictElse, u"x", "string = ?", true},
        {flipped, u"x", "string"},
        // A loose comparison holds across types: the variable keeps its own
        // types and gets no value.
        {u"<?php function f(int $c) { if ($c == 'a') { $^t = 1; } }", u"c", "int|string = ?", true},
        {u"<?php function f(array $items) { if ($items == null) { $^t = 1; } }", u"items", "array|null"},
        {u"<?php function f(?array $items) { if ($items != null) { $^t = 1; } }", u"items", "array"},
        {u"<?php function f(?array $items) { if ($items == null) { } else { $^t = 1; } }", u"items", "array"},
        {u"<?php function f(int $c) { if ($c === 'a') { $^t = 1; } }", u"c", "string = 'a'", true},
        {u"<?php class Foo {} function f(string $cls) { if ($cls === Foo::class) { $^t = 1; } }", u"cls",
         "class-string<Foo>"},
        {u"<?php function f(int $n) { if ($n < 5) { $^t = 1; } }", u"n", "int"},
    };
    ExpectCases(cases);
}

TEST(ExpressionInferenceTest, IssetEmptyAndInstanceOfNarrow) {
    // "void" is the text of a mask without types. A variable never assigned has that inside
    // `isset($u)`, without the "(unassigned)" mark, whereas the failed test gives "null
    // (unassigned)". Excluding A from A|B leaves B, and a test on `($y = g())` narrows the
    // variable assigned in it.
    const Case cases[] = {
        {u"<?php function f(?int $x) { if (isset($x)) { $^t = 1; } }", u"x", "int"},
        {u"<?php function f(?int $x) { if (isset($x)) { } else { $^t = 1; } }", u"x", "null"},
        {u"<?php function f() { if (isset($u)) { $^t = 1; } }", u"u", "void"},
        {u"<?php function f() { if (!isset($u)) { $^t = 1; } }", u"u", "null (unassigned)"},
        {u"<?php function f(array $a) { if (!isset($a['k'])) { } else { $r = $a['k']; ^ } }", u"r", "mixed"},
        {u"<?php function f() { if (!empty($u)) { $^t = 1; } }", u"u", "void"},
        {u"<?php class A {} function f($x) { $y = $x instanceof A ? $x : null; ^ }", u"y", "A|null"},
        {u"<?php class A {} class B {} function f(A|B $x) { if (!($x instanceof A)) { $^t = 1; } }", u"x", "B"},
        {u"<?php class A {} function f($x) { if (($y = g()) instanceof A) { $^t = 1; } }", u"y", "A"},
    };
    ExpectCases(cases);
}

TEST(ExpressionInferenceTest, ShortCircuitTernaryAndMatchMergeTheirBranches) {
    const char16_t* both = u"<?php class A {} class B {} function f(?A $a, ?B $b) { if ($a !== null && $b !== null) "
                           u"{ $^t = 1; } else { $e = 1; } }";
    // The else branch runs when either test failed, so neither variable can be narrowed: `$a` may
    // be fine and `$b` null, or the reverse.
    const char16_t* neither = u"<?php class A {} class B {} function f(?A $a, ?B $b) { if ($a !== null && $b !== "
                              u"null) { $t = 1; } else { $^e = 1; } }";
    // Code after the return runs only when both `=== null` tests failed, so here both variables
    // lose their null, unlike in the else branch above.
    const char16_t* either = u"<?php class A {} class B {} function f(?A $a, ?B $b) { if ($a === null || $b === "
                             u"null) { return; } $^t = 1; }";
    // The row for `$c && ($v = 1)` expects "int" with no mark, so a variable assigned on just one
    // of the paths counts as assigned. A `match` without a default gives the types of its arms
    // alone, "float|string".
    const Case cases[] = {
        {both, u"a", "A"},
        {both, u"b", "B"},
        {neither, u"a", "A|null"},
        {neither, u"b", "B|null"},
        {either, u"a", "A"},
        {either, u"b", "B"},
        // Assigned only when the left operand held: maybe unassigned after.
        {u"<?php function f($c) { $c && ($v = 1); ^ }", u"v", "int"},
        {u"<?php function f($c) { $v = $c ? 1 : 'a'; ^ }", u"v", "int|string"},
        {u"<?php function f($c) { $c ? ($v = 1) : ($v = 'a'); ^ }", u"v", "int|string"},
        {u"<?php function f($c) { $v = $c ?: 'a'; ^ }", u"v", "mixed"},
        {u"<?php class A {} function f($x) { $v = match(true) { $x instanceof A => $x, default => 0 }; ^ }", u"v",
         "A|int"},
        {u"<?php function f($k) { $v = match($k) { 1 => 'a', 2 => 1.5 }; ^ }", u"v", "float|string"},
    };
    ExpectCases(cases);
}

// Before an expression (mode 1, as completion asks for a receiver's type),
// the operands evaluated before it have decided what holds there.
TEST(ExpressionInferenceTest, InsideAnExpressionWhatItsConditionDecidedHolds) {
    struct Row {
        const char16_t* Code;
        const char* Expected;
    };
    // The caret is in the receiver `$x`, within the same statement as the test that decides its
    // type. The right side of `or` runs only when the left side failed, so A|B becomes B there. In
    // the last row both outcomes of the `if` meet again before the call, and the narrowing to A is
    // lost in mixed.
    for (const Row& row : std::initializer_list<Row>{
             {u"<?php class A {} function f($x) { if ($x instanceof A && $^x->m()) {} }", "A"},
             {u"<?php class A {} function f($x) { return $x instanceof A and ! $^x->m(); }", "A"},
             {u"<?php class A {} function f($x) { $y = $x instanceof A ? $^x->m() : null; }", "A"},
             {u"<?php class A {} function f($x) { return match (true) { $x instanceof A => $^x->m(), default => 0 }; }",
              "A"},
             {u"<?php class A {} class B {} function f(A|B $x) { return $x instanceof A or $^x->m(); }", "B"},
             // Outside any condition the statement's state stands.
             {u"<?php function f($x) { $x = 1; $^x->m(); }", "int"},
             {u"<?php class A {} function f($x) { if ($x instanceof A) {} $^x->m(); }", "mixed"},
         })
        EXPECT_EQ(TypeAt(row.Code, u"x", false, u"f", 1), row.Expected) << text::Utf16ToUtf8(row.Code);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis

// The data flow of a selection: what becomes a parameter, what the code
// after it still reads, and whether it returns or yields.
#include "ExtractTestSupport.h"

#include "refactoring/codeactions/extract/ExtractFlowAnalysis.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

// Code is a PHP snippet with the selection between two ‸ marks, and Expected is compared as a
// whole string, so the order of names and the blanks count too. An empty input set leaves two
// blanks, as in "in:  | out: x", and an empty output set leaves the string ending in "out: ". Name
// is used in the failure message alone.
struct FlowRow {
    const char* Name;
    const char16_t* Code;
    const char* Expected;
};

// EXPECT rather than ASSERT lets the remaining rows run after one fails, and the row's name tells
// which one it was.
void RunFlowTable(std::span<const FlowRow> rows) {
    for (const FlowRow& row : rows)
        EXPECT_EQ(DescribeFlow(row.Code), row.Expected) << row.Name;
}

// A variable is an input when its value from before the selection can reach a read inside it, and
// an output when a value written inside can reach a read after it. In the first row $a is read but
// set earlier, $b is written and used up inside, and $c is echoed later, which gives "in: a | out:
// c".
TEST(ExtractFlowTest, ReadsWritesAndLaterReads) {
    // The loop rows need the path back to the loop head. In the while row "echo $n" stands above
    // the selection, yet the next pass runs it after "$n = $m", so n is an output, while $m is
    // read nowhere outside and is not. In the branch row with "$x = 1" under "if ($c)", the path
    // that skips the branch still echoes the old $x, so x stays an input beside c.
    static const FlowRow rows[] = {
        {"written before read, only the later-read one out", u"$a = 1; ‸$b = $a + 1; $c = $b * 2;‸ echo $c;",
         "in: a | out: c"},
        {"nothing read afterwards", u"$a = 1; ‸$b = $a + 1; $c = $b * 2;‸", "in: a | out: "},
        {"destructuring writes every variable, nested lists too", u"‸[$a, [$b, $c]] = f(); $d = 0;‸ echo $a + $b + $c;",
         "in:  | out: a, b, c"},
        {"list() with keys: the key is read, the item written", u"$k = 'x'; ‸list($k => $v) = g(); $w = 1;‸ echo $v;",
         "in: k | out: v"},
        {"items and properties of a list are not plain outputs",
         u"$o = new stdClass; ‸[$o->p, $q] = [1, 2]; $r = 1;‸ echo $q, $r;", "in: o | out: q, r"},
        {"this and auto-globals are never variables",
         u"class A { public $a; function m() { ‸$x = $this->a . $_GET['q'] . $GLOBALS['z']; $y = $_SERVER;‸ return $x; "
         u"} }",
         "in:  | out: x"},
        {"names differing in case are two variables", u"‸$a = 1; $A = 2;‸ echo $a, $A;", "in:  | out: a, A"},
        {"read only at the top of the loop: the back edge is followed",
         u"function f($c) { $n = 0; while ($c--) { echo $n; ‸$m = $c * 2; $n = $m;‸ } }", "in: c | out: n"},
        {"written in the loop and read in the next pass of the selection itself",
         u"function f($c) { $s = 0; for ($i = 0; $i < $c; $i++) { ‸$t = $s + $i; $s = $t;‸ } }", "in: s, i | out: s"},
        {"a static variable is local and never an input", u"function f() { ‸static $k = 0; $k = $k + 1;‸ return $k; }",
         "in:  | out: k"},
        {"a global is local and never an input", u"function f() { ‸global $g; echo $g;‸ }", "in:  | out: "},
        {"closure: use list read, body unseen, its return sets nothing",
         u"$x = 1; ‸$f = function () use ($x) { return $y; }; $f();‸", "in: x | out: "},
        {"return with a value sets the flag", u"function f($v) { ‸if ($v) { return $v; } return 0;‸ }",
         "in: v | out:  | return"},
        {"yield and yield from set the flag", u"function g() { ‸yield 1; yield from h();‸ }", "in:  | out:  | yield"},
        {"a read in a later branch is an input though a walk of the graph meets the write first",
         u"function f($c) { ‸if ($c) { $w = 0; } else { echo $z; } $z = 1;‸ echo $z; }", "in: c, z | out: z"},
        {"a write in a branch does not cover a later read",
         u"function f($c) { $x = 0; ‸if ($c) { $x = 1; } echo $x;‸ }", "in: c, x | out: "},
        {"a write after a branch still reaches the reads after the selection on both paths",
         u"function f($c) { ‸$x = 1; $y = 2;‸ if ($c) { $x = 2; } else { echo 1; } echo $x; }", "in:  | out: x"},
        {"a catch variable is written", u"‸try { f(); } catch (E $e) { echo $e; } $z = 1;‸ echo $e;", "in:  | out: e"},
    };
    RunFlowTable(rows);
}

// Each row is one mend of the rules: without it the moved code loses a value
// or gains a parameter.
TEST(ExtractFlowTest, WritesThatAreAlsoReads) {
    // Binding by reference counts as a read and a write, because the callee may use the old value
    // and may replace it. So $m in preg_match and $w in qv_fill are inputs although the snippet
    // never assigns them before the call. An output still needs a later read: in the foreach row
    // without a following echo, $v is written but the output set stays empty.
    static const FlowRow rows[] = {
        // Formerly {p, n} and {total}: the old total and the increment were lost.
        {"compound assignment and increment read and write",
         u"$total = 0; $n = 0; $p = 3; ‸$total += $p; $n++;‸ echo $total, $n;", "in: total, p, n | out: total, n"},
        {"an item written keeps the rest of the array", u"$arr = [1]; ‸$arr[] = 2; $x = 1;‸ echo count($arr), $x;",
         "in: arr | out: arr, x"},
        {"foreach key and value are written and may be read later",
         u"$list = [1]; ‸foreach ($list as $k => $v) { echo $v; }‸ echo $k, $v;", "in: list | out: k, v"},
        {"foreach values not read later are no outputs", u"$list = [1]; ‸foreach ($list as $v) { echo $v; }‸",
         "in: list | out: "},
        {"by-reference callee and unresolved callee bind the variable",
         u"$a = [3, 1]; $s = 'x'; ‸sort($a); preg_match('/x/', $s, $m);‸ echo $a[0], $m[0];",
         "in: a, s, m | out: a, m"},
        {"a built-in's by-value parameter only reads, its by-reference one binds",
         u"$s = ' x'; $a = [2, 1]; ‸$n = strlen($s); $t = trim($s); sort($a);‸ echo $s, $n, $t, $a[0];",
         "in: s, a | out: n, t, a"},
        {"a callee known to take its argument by value only reads it",
         u"function qv_len($x) { return 1; } $s = 'x'; ‸$n = qv_len($s); $t = qv_len($s);‸ echo $s, $n, $t;",
         "in: s | out: n, t"},
        {"a function of the file binds by reference where it says so",
         u"function qv_fill(&$into, $from) { $into = $from; } $v = 1; ‸qv_fill($w, $v); $x = 1;‸ echo $v, $w, $x;",
         "in: w, v | out: w, x"},
        {"use by reference reads and writes", u"$x = 1; ‸$f = function () use (&$x) { $x++; }; $f();‸ echo $x;",
         "in: x | out: x"},
        {"reference assignment binds the source", u"$b = 1; ‸$a = &$b; $a = 2;‸ echo $b;", "in: b | out: b"},
        // Formerly {p, q}: the arrow function's own parameter became a parameter.
        {"arrow function parameters are its own", u"$q = 1; ‸$g = fn($p) => $p + $q; $r = $g(1);‸ echo $r;",
         "in: q | out: r"},
        {"what an arrow function assigns stays inside it",
         u"$q = 1; ‸$g = fn() => ($q = 5) + $q; $r = $g();‸ echo $q, $r;", "in:  | out: r"},
    };
    RunFlowTable(rows);
}

TEST(ExtractFlowTest, SetsKeepInsertionOrder) {
    // Add reports whether the name was new. The second "z" returns false and leaves the first one
    // in its place, so the order is z, a, m.
    extract::OrderedNameSet set;
    EXPECT_TRUE(set.Add(u"z"));
    EXPECT_TRUE(set.Add(u"a"));
    EXPECT_FALSE(set.Add(u"z"));
    EXPECT_TRUE(set.Add(u"m"));
    // The predicate names what stays, not what goes: it is true for z and m and false for a, and
    // the two survivors keep their order.
    set.RemoveUnless([](std::u16string_view name) { return name != u"a"; });
    ASSERT_EQ(set.Names().size(), 2u);
    EXPECT_EQ(set.Names()[0], u"z");
    EXPECT_EQ(set.Names()[1], u"m");
    EXPECT_FALSE(set.Contains(u"a"));
    // A removed name counts as new again and goes to the end, not back to its old place between z
    // and m.
    EXPECT_TRUE(set.Add(u"a"));
    EXPECT_EQ(set.Names().back(), u"a");
    // Emptied and filled again past the size of its first index.
    set.Clear();
    // Clear has to empty the lookup as well as the list, or Contains would still find "z" here.
    EXPECT_TRUE(set.Empty());
    EXPECT_FALSE(set.Contains(u"z"));
    std::vector<std::u16string> names;
    // The 40 names are all different: the number of x's repeats every 7 steps and the last letter
    // every 26, so a pair could first repeat after 182. For i = 3 the name is "namexxxd", for i =
    // 29 it is "namexd".
    for (int i = 0; i < 40; ++i)
        names.push_back(u"name" + std::u16string(static_cast<std::size_t>(i % 7), u'x') + char16_t(u'a' + i % 26));
    for (const std::u16string& name : names)
        set.Add(name);
    // Looking up the names after all have been added shows that early ones are still found once
    // the set has grown.
    for (const std::u16string& name : names)
        EXPECT_TRUE(set.Contains(name)) << text::Utf16ToUtf8(name);
    EXPECT_FALSE(set.Contains(u"z"));
    // Taking one name out of the middle moves the later ones down a place, so lookups must still
    // work after the shift: names[39] is found, and names[4] now stands at index 3. The size of 39
    // also shows that none of the 40 adds was taken for a duplicate.
    set.RemoveUnless([&](std::u16string_view name) { return name != names[3]; });
    EXPECT_FALSE(set.Contains(names[3]));
    EXPECT_TRUE(set.Contains(names[39]));
    ASSERT_EQ(set.Size(), 39u);
    EXPECT_EQ(set.Names()[3], names[4]);
}

TEST(ExtractFlowTest, WithoutRoutineNothingIsAnOutput) {
    // Build gets no elements and a null routine, and has to come back without throwing.
    EXPECT_NO_THROW(extract::ExtractFlowAnalysis::Build({}, nullptr));
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing

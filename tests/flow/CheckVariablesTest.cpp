// The diagnostics on variables, `$this`, `$GLOBALS`, assignments, arrays,
// iteration, echo, operators, exceptions and parentheses, as golden lines.
#include "CheckCorpusSupport.h"
#include "CheckTestSupport.h"
#include "DeclarationOracleSupport.h"
#include "IntrinsicFlowSupport.h"

#include "text/Utf.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/ErrorInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis {
namespace {

using testing::CheckCode;
using testing::WithCodes;
using Lines = std::vector<std::string>;

/// The diagnostics of `code` in a project whose PHP is `version`.
Lines CheckCodeAt(std::u16string_view version, std::u16string code, int32_t flags = 43) {
    // Differs from CheckCode in that the project gets a PHP version, which is set before the file
    // is added. CheckCode leaves the version unknown, and checks that depend on it then stay
    // silent.
    auto project = testing::LibraryFlowProject::Create();
    testing::SetPhpVersion(*project, version);
    if (!project->Add(u"/test/check.php", code) || project->Units().empty())
        return {"does not parse"};
    return testing::Describe(testing::CheckUnit(project->Units().back(), project->Tables(), flags), code);
}

// One golden case. Path and Flags come last and have defaults, so most rows can stop after
// Expected.
struct Row {
    const char* Name;
    std::u16string Code;
    // Compared as a whole vector, so the lines must match in number and in order, but only after
    // the codes under test have been filtered out of the full output.
    Lines Expected;
    std::u16string Path = u"/test/check.php";
    int32_t Flags = 43;
};

// Filtering by `codes` lets a snippet trigger other diagnostics without breaking its row. The
// row's name is printed on a mismatch, since the failing line number is the same for each row.
void ExpectRows(const std::vector<Row>& rows, const std::vector<std::string>& codes) {
    for (const Row& row : rows)
        EXPECT_EQ(WithCodes(CheckCode(row.Code, row.Flags, row.Path), codes), row.Expected) << row.Name;
}

// The spans cover just the variable. In the first row 45 characters precede the first $this, so it
// starts at column 46, and its five characters put the exclusive end at 51. PHP0437 is among the
// codes so that the plain closure in global code is also shown not to get the global-code hint.
TEST(CheckVariablesTest, ThisFollowsTheRoutineItIsReadIn) {
    ExpectRows(
        {
            {"a static method has no object, an instance method has one",
             u"<?php class C { static function s() { return $this; } function m() { return $this; } }",
             {"PHP2406 3 1:46-1:51 Using $this when not in object context"}},
            {"a function has none", u"<?php function f() { return $this; }",
             {"PHP2406 3 1:29-1:34 Using $this when not in object context"}},
            {"a static closure has none, a plain one is bound",
             u"<?php $f = static function () { return $this; }; $g = function () { return $this; };",
             {"PHP2406 3 1:40-1:45 Using $this when not in object context"}},
            {"a property hook and an isset probe are fine",
             u"<?php class H { public $q = 1; public int $p { get { return $this->q; } } }\n"
             u"function f() { return isset($this); }",
             {}},
            {"writing $this", u"<?php class C { function m() { $this = new C; } }",
             {"PHP2404 3 1:32-1:37 Cannot re-assign $this"}},
        },
        {"PHP2404", "PHP2406", "PHP0437"});
}

TEST(CheckVariablesTest, ThisInGlobalCodeDependsOnTheFileAndTheUse) {
    // Comparisons, instanceof and concatenation use $this knowingly.
    const std::u16string code =
        u"<?php echo $this->x; if ($this instanceof A) {} echo $this . 'a'; if ($this == null) {}";
    // Of the four uses in `code` only the property read is reported: "<?php echo " is 11
    // characters long, so that $this starts at column 12.
    const Lines reported = {"PHP0437 1 1:12-1:17 Use of $this in global code might be unatended"};
    // The same code is run under several paths, so only the file name can explain the difference.
    // The .php extension is matched by case, and the .html.php and .blade.php endings are exempt
    // although they also end in .php.
    ExpectRows(
        {
            {"a plain script", code, reported, u"/test/index.php"},
            {"an HTML template", code, {}, u"/test/view.html.php"},
            {"a Blade template", code, {}, u"/test/welcome.blade.php"},
            {"no PHP file name", code, {}, u"/test/part.inc"},
            {"upper-case extension", code, {}, u"/test/INDEX.PHP"},
            {"a documented $this", u"<?php /** @var Exception $this */ echo $this->getMessage();", {},
             u"/test/index.php"},
        },
        {"PHP0437"});
}

// A read is reported only when no path reaching it can have assigned the variable. One assigning
// path is enough to silence it, as with $x after the if, or $prev, which the previous turn of the
// loop sets. $z is reported because its assignment sits in the other branch, which cannot reach
// the read.
TEST(CheckVariablesTest, ReadsOfVariablesNoPathAssigns) {
    // The compound assignment is spelled with an escaped question mark because two question marks
    // followed by an equals sign form a trigraph, which compilers before C++17 may replace with a
    // hash sign. The escape yields the same character, so the PHP code is unchanged.
    ExpectRows(
        {
            {"a plain read; isset and a by-reference argument create nothing to report",
             u"<?php function f() { echo $undefined; if (isset($u2) || empty($u3)) {} unset($u4);\n"
             u"preg_match('/a/', 'a', $m); return $m; }",
             {"PHP1412 2 1:27-1:37 Use of unassigned variable '$undefined'"}},
            {"an included file may assign what is read after it, never what was read before",
             u"<?php function f() { echo $before; include 'vars.php'; echo $after; }",
             {"PHP1412 2 1:27-1:34 Use of unassigned variable '$before'"}},
            {"compound assignments read their target, ?\?= does not",
             u"<?php function f() { $s .= 'a'; $i++; $n += 1; $q ?\?= 1; $a[] = 1; $b['k'] ?\?= 2;\n"
             u"return [$s, $i, $n, $q, $a, $b]; }",
             {"PHP1412 2 1:22-1:24 Use of unassigned variable '$s'",
              "PHP1412 2 1:33-1:35 Use of unassigned variable '$i'",
              "PHP1412 2 1:39-1:41 Use of unassigned variable '$n'"}},
            {"a branch that never assigns; one that may, and a loop's back edge, do",
             u"<?php function f($c) { if ($c) { $x = 1; } echo $x;\n"
             u"for ($i = 0; $i < 3; $i++) { if ($i > 0) echo $prev; $prev = $i; }\n"
             u"if ($c) { echo $z; } else { $z = 2; } }",
             {"PHP1412 2 3:16-3:18 Use of unassigned variable '$z'"}},
            {"parameters, globals, statics and superglobals are bound",
             u"<?php function f($p) { global $g; static $s; return [$p, $g, $s, $_GET, $GLOBALS]; }", {}},
            {"an unset parameter, and one unset on a single path",
             u"<?php function f($p, $q, $c) { unset($p); if ($c) { unset($q); } return [$p, $q]; }",
             {"PHP1412 2 1:74-1:76 Use of unassigned variable '$p'"}},
            {"a closure's import is read where the closure is made",
             u"<?php function f() { $a = 1; $c = function () use ($a, $u, &$r) { return $a . $u . $r; };\n"
             u"return $c; }",
             {"PHP1412 2 1:56-1:58 Use of unassigned variable '$u'"}},
            {"a loop over an array whose elements nobody knows may assign; over [] it never does",
             u"<?php /** @param array $a */ function f($a) { foreach ($a as $x) {} foreach (array_reverse($a) as $y) {}\n"
             u"foreach ([] as $z) {} return [$x, $y, $z]; }",
             {"PHP1412 2 2:39-2:41 Use of unassigned variable '$z'"}},
            {"an arrow function reads the enclosing scope's variables",
             u"<?php function f() { $a = 1; return fn($p) => $a + $p + ($b = 2) + $b; }", {}},
            {"interpolated variables", u"<?php function f() { $a = 1; return \"$a $d {$e}\"; }",
             {"PHP1412 2 1:41-1:43 Use of unassigned variable '$d'",
              "PHP1412 2 1:45-1:47 Use of unassigned variable '$e'"}},
        },
        {"PHP1412"});
}

// What counts is whether the test could hold for an unset variable. Identity with 5 could not, so
// the echo inside that branch is silent; identity with null could, so $n is reported both in the
// condition and in the branch. Passing isset is not an assignment either: $z is reported after an
// empty isset branch, while $q, assigned inside one, is not.
TEST(CheckVariablesTest, ATestVouchesForAVariableOnlyWhereItHolds) {
    // Where a test can only hold for a set variable, reads are not judged;
    // once that path joins one where nothing set it, they are again.
    ExpectRows(
        {
            {"isset, on the variable and on an item of it",
             u"<?php function f() { $r = isset($x) ? $x : 0; if (isset($y['k'])) { $r = $y['k']; }\n"
             u"if (isset($z)) {} return [$r, $z]; }",
             {"PHP1412 2 2:31-2:33 Use of unassigned variable '$z'"}},
            {"identical to a value, or to null",
             u"<?php function f() { if ($u === 5) { echo $u; } echo $u;\nif ($n === null) { echo $n; } }",
             {"PHP1412 2 1:26-1:28 Use of unassigned variable '$u'",
              "PHP1412 2 1:54-1:56 Use of unassigned variable '$u'",
              "PHP1412 2 2:5-2:7 Use of unassigned variable '$n'",
              "PHP1412 2 2:25-2:27 Use of unassigned variable '$n'"}},
            {"instanceof and a type test",
             u"<?php function f() { if ($i instanceof A) { echo $i; } echo $i;\n"
             u"if (is_string($s)) { echo $s; } echo $s; }",
             {"PHP1412 2 1:26-1:28 Use of unassigned variable '$i'",
              "PHP1412 2 1:61-1:63 Use of unassigned variable '$i'",
              "PHP1412 2 2:15-2:17 Use of unassigned variable '$s'",
              "PHP1412 2 2:38-2:40 Use of unassigned variable '$s'"}},
            {"not empty, and truthy",
             u"<?php function f() { if (!empty($e)) { echo $e; } echo $e;\nif ($t) { echo $t; } echo $t; }",
             {"PHP1412 2 1:56-1:58 Use of unassigned variable '$e'",
              "PHP1412 2 2:5-2:7 Use of unassigned variable '$t'",
              "PHP1412 2 2:27-2:29 Use of unassigned variable '$t'"}},
            {"an assignment on one of the paths",
             u"<?php function f() { if (!isset($z)) { $z = 1; } echo $z; if (isset($q)) { $q = 1; } echo $q; }",
             {}},
        },
        {"PHP1412"});
}

// Checks both directions beyond the limit: $v69, which is assigned, must not be reported, and
// $late, which is not, must be.
TEST(CheckVariablesTest, ReadsPastTheFirstSixtyFourLocalsAreStillJudged) {
    // The flow state keeps assigned bits for 64 locals only.
    std::u16string code = u"<?php function f() {";
    // Builds 70 assignments, $v0 to $v69, so the last few variables and $late lie past the 64 that
    // have bits.
    for (int i = 0; i < 70; ++i)
        code += u" $v" + text::Utf8ToUtf16(std::to_string(i)) + u" = " + text::Utf8ToUtf16(std::to_string(i)) + u";";
    code += u" return $v69 + $late; }";
    const Lines lines = WithCodes(CheckCode(code), {"PHP1412"});
    // Stops the test here when the count is off, since the next line indexes the first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'$late'"), std::string::npos) << lines[0];
}

// Runs one snippet under different versions, so the version alone decides the outcome. Assigning
// the whole array and unsetting it share PHP1405, while taking a reference has its own code,
// PHP1406. The second line of the snippet holds the uses that stay allowed: writing an item,
// unsetting an item and reading the array.
TEST(CheckVariablesTest, GlobalsIsWrittenOrReferencedOnlyThroughItsItemsFromPhp81) {
    const std::u16string code = u"<?php function f() { $GLOBALS = []; unset($GLOBALS); $x = &$GLOBALS;\n"
                                u"$GLOBALS['k'] = 1; unset($GLOBALS['k']); return [$x, count($GLOBALS)]; }";
    const Lines codes = {"PHP1405", "PHP1406"};
    EXPECT_EQ(WithCodes(CheckCodeAt(u"8.0", code), codes), Lines{});
    EXPECT_EQ(WithCodes(CheckCodeAt(u"8.1", code), codes),
              (Lines{"PHP1405 2 1:22-1:30 $GLOBALS can only be modified using the $GLOBALS[$name] = $value syntax",
                     "PHP1405 2 1:43-1:51 $GLOBALS can only be modified using the $GLOBALS[$name] = $value syntax",
                     "PHP1406 2 1:60-1:68 Cannot acquire reference to $GLOBALS"}));
    // No version known: nothing either.
    EXPECT_EQ(WithCodes(CheckCode(code), codes), Lines{});
}

TEST(CheckVariablesTest, TheGlobalStatementMayImportGlobals) {
    // PHP compiles and runs `global $GLOBALS;`; only `=& $GLOBALS` is refused.
    const std::u16string code = u"<?php function f() { global $GLOBALS; return count($GLOBALS); }";
    // PHP1412 is included to show that the import also counts as binding the variable, so the
    // later read is not reported as unassigned. Version 8.2 is used because the other two codes
    // appear only from 8.1 on.
    EXPECT_EQ(WithCodes(CheckCodeAt(u"8.2", code), {"PHP1405", "PHP1406", "PHP1412"}), Lines{});
}

// The self-assignment span covers the whole expression: $a = $a is seven characters long, from
// column 30 to 37. For the void call the span is only the function name v at column 81. $a += $a
// changes the value, so it is not reported.
TEST(CheckVariablesTest, Assignments) {
    ExpectRows(
        {
            {"to itself, and a compound one that is no mistake",
             u"<?php function f() { $a = 1; $a = $a; $a += $a; $b = [1]; $b[0] = $b[0]; return $a; }",
             {"PHP0422 1 1:30-1:37 Assignment made to same variable; did you mean to assign something else?",
              "PHP0422 1 1:59-1:72 Assignment made to same variable; did you mean to assign something else?"}},
            {"a void function's value",
             u"<?php function v(): void {} function w(): int { return 1; } function f() { $x = v(); $y = w();\n"
             u"return [$x, $y]; }",
             {"PHP1408 1 1:81-1:82 Assigning \"void\" from a function v()"}},
        },
        {"PHP0422", "PHP1408"});
}

// Each row puts a faulty use next to similar ones that must stay silent, so a check that grows too
// broad fails as well. For the empty brackets, appending, binding a reference and passing to the
// by-reference parameter of sort are fine, and only the returned read is reported. In the
// output-parameter row the earlier null and false would make the index reads suspicious if the
// calls did not replace those types.
TEST(CheckVariablesTest, ArrayUses) {
    ExpectRows(
        {
            {"an array as a key", u"<?php function f() { $arr = [1]; return $arr[[1]]; }",
             {"PHP0401 1 1:46-1:49 Illegal offset type 'array', key must be of type int or string"}},
            {"SplObjectStorage takes objects; another ArrayAccess takes anything",
             u"<?php function f(SplObjectStorage $s, ArrayAccess $a, stdClass $o) { return [$s[1], $s[$o], $a[[1]]]; "
             u"}",
             {"PHP0401 1 1:81-1:82 Illegal offset type 'int', key must be of type object"}},
            {"[] read, and the forms that only write or bind it",
             u"<?php function f() { $a = []; $a[] = 1; $r = &$a[]; sort($a[]); return $a[]; }",
             {"PHP2428 3 1:74-1:76 Cannot use [] for reading"}},
            {"scalars read as arrays; a string is indexable",
             u"<?php function f() { $x = 5; $s = 'ab'; echo $s[0]; foreach ($x as $v) { echo $v; } return $x[0]; }",
             {"PHP0409 1 1:62-1:64 A scalar of type 'int' used as an array",
              "PHP0409 1 1:92-1:94 A scalar of type 'int' used as an array"}},
            {"an output parameter holds what the callee writes, whatever the variable held before",
             u"<?php function f($s) { $m = null; preg_match('/x/', $s, $m); $p = false; proc_open('x', [], $p); "
             u"return [$m[0], $p[0]]; }",
             {}},
            {"an object without ArrayAccess, and a generic object",
             u"<?php class P {} function f(object $o) { $p = new P; return [$p[0], $o[0]]; }",
             {"PHP0424 1 1:62-1:64 Cannot use object of type 'P' as array"}},
            {"foreach over itself", u"<?php function f() { $items = [1]; foreach ($items as $items) {} }",
             {"PHP6607 0 1:55-1:61 Foreach value is the same as enumeree."}},
            {"unpacking a scalar into a call and into an array",
             u"<?php function f() { $x = 5; $y = [1]; return [max(...$x), [...$x], max(...$y)]; }",
             {"PHP0438 1 1:55-1:57 Only 'array' or 'Traversable' can be unpacked. 'int' given.",
              "PHP0438 1 1:64-1:66 Only 'array' or 'Traversable' can be unpacked. 'int' given."}},
        },
        {"PHP0401", "PHP2428", "PHP0409", "PHP0424", "PHP6607", "PHP0438"});
}

// Looks at the replacement text, which the golden lines do not show. The span 1:52-1:54 covers
// exactly $k, so putting the text in its place gives $a[(string)$k].
TEST(CheckVariablesTest, AKeyThatConvertsToStringSuggestsTheCast) {
    const std::u16string code = u"<?php function f() { $k = null; $a = []; return $a[$k]; }";
    auto project = testing::LibraryFlowProject::Create();
    ASSERT_TRUE(project->Add(u"/test/check.php", code));
    const auto errors = testing::CheckUnit(project->Units().back(), project->Tables());
    // Searches by code because the position of this diagnostic among the others is not part of
    // what is tested.
    const auto found = std::find_if(errors.begin(), errors.end(),
                                    [](const auto& error) { return error.Info()->ErrorCode() == u"PHP0401"; });
    // Must be fatal: the lines below dereference the iterator.
    ASSERT_NE(found, errors.end());
    EXPECT_EQ(testing::Describe(*found, code), "PHP0401 1 1:52-1:54 Illegal offset type 'null', key must be of type int or string");
    ASSERT_TRUE(found->Text().has_value());
    EXPECT_EQ(*found->Text(), u"(string)$k");
}

// Echo arguments are counted from 1, so the empty array after 5 is argument 2. In the strict-types
// row the bool is refused while the integer 5 in the same concatenation is accepted. The two rows
// that add strings differ only in the declare statement, which shows that the hint depends on
// strict types.
TEST(CheckVariablesTest, EchoConcatenationAndOperators) {
    ExpectRows(
        {
            {"echo of an array; numbers, null and a printable object are fine",
             u"<?php class S { function __toString(): string { return ''; } }\n"
             u"function f() { echo 5, [], null, new S; }",
             {"PHP0406 1 2:24-2:26 Argument '2' passed to echo() is expected to be of type string, array given"}},
            {"inline HTML is no echo", u"<html><?php function f() { echo 'a'; } ?></html>", {}},
            {"a bool prints", u"<?php function f(bool $b) { echo $b, true; }", {}},
            {"concatenating an array, also with .= and inside a string",
             u"<?php function f() { $a = []; $s = 'x' . $a; $s .= $a; return \"$a $s\"; }",
             {"PHP0410 1 1:42-1:44 Cannot implicitly convert 'array' to 'string'",
              "PHP0410 1 1:52-1:54 Cannot implicitly convert 'array' to 'string'",
              "PHP0410 1 1:64-1:66 Cannot implicitly convert 'array' to 'string'"}},
            {"strict types do not take a bool for a string",
             u"<?php declare(strict_types=1); function f() { $a = 'x'; return $a . true . 5; }",
             {"PHP0410 1 1:69-1:73 Cannot implicitly convert 'bool' to 'string'"}},
            {"strict + of two strings", u"<?php declare(strict_types=1); function f() { return \"a\" + \"b\"; }",
             {"PHP6604 0 1:57-1:60 Wrong string concatenation operator."}},
            {"loose + of two strings", u"<?php function f() { return \"a\" + \"b\"; }", {}},
            {"piping into something not callable",
             u"<?php function f() { return ['x' |> strlen(...), 'x' |> 5]; }",
             {"PHP0410 1 1:57-1:58 Cannot implicitly convert 'int' to 'callable'"}},
        },
        {"PHP0406", "PHP0410", "PHP6604"});
}

// The reported span, 1:57-1:60, takes in the plus sign and the space on either side. The suggested
// text therefore carries its own spaces, and replacing the span gives "a" . "b" with the spacing
// intact.
TEST(CheckVariablesTest, TheStringPlusSuggestsTheConcatenationOperator) {
    const std::u16string code = u"<?php declare(strict_types=1); function f() { return \"a\" + \"b\"; }";
    auto project = testing::LibraryFlowProject::Create();
    ASSERT_TRUE(project->Add(u"/test/check.php", code));
    const auto errors = testing::CheckUnit(project->Units().back(), project->Tables(), 43 | 16);
    // No filter is applied here, so the snippet must produce this one diagnostic and nothing else.
    // The extra 16 is a bit that 43 (32 + 8 + 2 + 1) does not contain.
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_TRUE(errors[0].Text().has_value());
    EXPECT_EQ(*errors[0].Text(), u" . ");
}

// A class is reported only when its whole ancestry is known and lacks Throwable. Derived extends a
// class that is not declared, so it might be throwable and stays silent, as does Unknown itself. A
// caught interface is left alone too, since an exception class could implement it. The span covers
// the thrown expression, such as the 20 characters of new NotAnException(), or the class name in a
// catch.
TEST(CheckVariablesTest, ThrowAndCatch) {
    ExpectRows(
        {
            {"a class known not to be throwable; one below an unknown class, an unknown one; a scalar",
             u"<?php class NotAnException {} class Derived extends UnknownBase {}\n"
             u"function f($c) { if ($c) throw new NotAnException(); if ($c > 1) throw new Derived();\n"
             u"if ($c > 2) throw new Unknown(); throw 5; }",
             {"PHP1402 2 2:32-2:52 Can only throw objects of type `Exception` or implementing 'Throwable', "
              "'NotAnException' given.",
              "PHP1402 2 3:40-3:41 Can only throw objects of type `Exception` or implementing 'Throwable', 'int' "
              "given."}},
            {"catching a known non-exception class; an unknown class, an interface, an exception",
             u"<?php class NotE {} interface I {} function f() { try {} catch (NotE $e) {} catch (Unknown $u) {}\n"
             u"catch (I $i) {} catch (Exception $x) {} }",
             {"PHP1403 2 1:65-1:69 Can only catch classes of type 'Exception' or implementing 'Throwable', 'NotE' "
              "given."}},
        },
        {"PHP1402", "PHP1403"});
}

// The hint needs bit 64, which 43 does not contain. Of the two nested pairs only the inner one is
// reported, as two separate one-character hints: its opening parenthesis at column 30 and its
// closing one at column 36.
TEST(CheckVariablesTest, UnnecessaryParenthesesOnlyInTheOpenFile) {
    const std::u16string code = u"<?php function f() { return ((1 + 2)); }";
    EXPECT_EQ(WithCodes(CheckCode(code), {"PHP7102"}), Lines{});
    EXPECT_EQ(WithCodes(CheckCode(code, 43 | 64), {"PHP7102"}),
              (Lines{"PHP7102 -1 1:30-1:31 The parentheses are not necessary and can be safely removed.",
                     "PHP7102 -1 1:36-1:37 The parentheses are not necessary and can be safely removed."}));
    // Both hints of the pair keep the whole expression for the fix.
    auto project = testing::LibraryFlowProject::Create();
    ASSERT_TRUE(project->Add(u"/test/check.php", code));
    const auto errors = testing::CheckUnit(project->Units().back(), project->Tables(), 43 | 64);
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& error : errors) {
        // The result is null when the error carries data of another type, so it is asserted before
        // the spans are read.
        const auto* data = error.DataAs<errors::UnnecessaryParenthesesError>();
        ASSERT_NE(data, nullptr);
        // These are 0-based offsets, one less than the printed columns. Offset 29 is the inner
        // opening parenthesis, and 36 is just past the inner closing one, so the span holds (1 +
        // 2) with its parentheses.
        EXPECT_EQ(data->ExpressionSpan.Start(), 29);
        EXPECT_EQ(data->ExpressionSpan.End(), 36);
    }
    // Parentheses that group are kept.
    EXPECT_EQ(WithCodes(CheckCode(u"<?php function f($a) { return ($a + 1) * 2; }", 43 | 64), {"PHP7102"}), Lines{});
}


// The constructor stores its array parameter in the property, and parse then iterates over that
// property and passes the key and value on to other methods. This carries a type recorded in one
// routine's table into the analysis of another.
TEST(CheckVariablesTest, AMaskOfAnotherTableIsJudgedAsUnknown) {
    // The property's type comes from the constructor's walk; read in another
    // method it must not name types that method's table does not hold.
    const std::u16string code =
        u"<?php class ArrayInput extends Input { private $parameters;\n"
        u"public function __construct(array $parameters, ?InputDefinition $definition = null) {\n"
        u"$this->parameters = $parameters; parent::__construct($definition); }\n"
        u"protected function parse() { foreach ($this->parameters as $key => $value) {\n"
        u"if ('--' === $key) { return; }\n"
        u"if (str_starts_with($key, '--')) { $this->addLongOption(substr($key, 2), $value); }\n"
        u"elseif (str_starts_with($key, '-')) { $this->addShortOption(substr($key, 1), $value); }\n"
        u"else { $this->addArgument($key, $value); } } }\n"
        u"private function addArgument($name, $value) {\n"
        u"if (!$this->definition->hasArgument($name)) { throw new InvalidArgumentException('x'); }\n"
        u"$this->arguments[$name] = $value; } }";
    auto project = testing::LibraryFlowProject::Create();
    ASSERT_TRUE(project->Add(u"/test/input.php", code));
    // Only the absence of an exception is checked. The diagnostics themselves are not compared, so
    // a change in what is reported for this snippet does not fail the test.
    EXPECT_NO_THROW(testing::CheckEveryRoutine(project->Units().back(), project->Tables(), 43));
}


} // namespace
} // namespace quorvale::php::controlflow::analysis

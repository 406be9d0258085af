// The diagnostic pass' judgement of calls, member accesses, constants, `new`
// and type references: golden diagnostics of small files, one fixture per
// case, filtered to the codes the case is about.
#include "CheckTestSupport.h"
#include "DeclarationOracleSupport.h"
#include "IntrinsicFlowSupport.h"

#include "text/Utf.h"
#include "types/errors/CommonErrorKinds.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

/// The diagnostics of `code` as `testing::CheckCode` writes them, on the PHP
/// version given (none: the project's default), each followed by " => "
/// and its suggested replacement when it has one.
std::vector<std::string> Check(const std::u16string& code, std::optional<std::u16string_view> version = std::nullopt,
                               int32_t flags = 43) {
    // A new project for each call keeps the declarations of one fixture out of the next; many
    // fixtures reuse names such as f, A or T.
    auto project = testing::LibraryFlowProject::Create();
    // Set before the file is added and checked, so that the whole run sees the one version.
    if (version)
        testing::SetPhpVersion(*project, version);
    // Also keeps back() below from being called on an empty list.
    if (!project->Add(u"/test/check.php", code) || project->Units().empty())
        return {"does not parse"};
    std::vector<std::string> lines;
    for (const errors::CommonError& error : testing::CheckUnit(project->Units().back(), project->Tables(), flags)) {
        std::string line = testing::Describe(error, code);
        // The suggestion becomes part of the compared line, so a row fails when a replacement
        // appears, changes or vanishes, as in "'nope' => $this->nope".
        if (error.Text())
            line += " => " + text::Utf16ToUtf8(*error.Text());
        lines.push_back(std::move(line));
    }
    return lines;
}

// One fixture and the diagnostics wanted from it. Codes limits the comparison, so an empty
// Expected says that none of those codes occurs, not that the fixture has no diagnostics at all.
// In the expected lines positions count from 1 and the end is exclusive: a call of nope at the
// start of the third line reads 3:1-3:5.
struct Row {
    const char* Case;
    std::u16string Code;
    std::vector<std::string> Codes;
    std::vector<std::string> Expected;
    std::optional<std::u16string_view> Version = std::nullopt;
};

void ExpectRows(const std::vector<Row>& rows) {
    // Rows run with the default flags of 43; a case that needs other flags calls Check itself
    // after the table. The comparison does not stop the test, so the remaining rows still run, and
    // the case name tells which one failed.
    for (const Row& row : rows)
        EXPECT_EQ(testing::WithCodes(Check(row.Code, row.Version), row.Codes), row.Expected) << row.Case;
}

// The same source is checked on several versions, so a difference between rows can only come from
// the version. The deprecation of the third argument begins with 7.3 and is still given on 8.2,
// while 7.2 and a project without a version stay silent.
TEST(CheckCallsTest, DefineIsJudgedByTheTargetVersion) {
    // The three calls differ in the third argument: a literal false, which is accepted, a literal
    // true, and a variable holding true, which is judged by its value and not by being a literal.
    // The spans cover that argument alone: 'true' starts at column 16 and ends before column 20.
    const std::u16string caseInsensitive = u"<?php\n$x = true;\ndefine('A', 1, false);\ndefine('B', 1, true);\n"
                                           u"define('C', 1, $x);\n";
    const std::vector<std::string> deprecated{
        "PHP6403 0 4:16-4:20 Defining 'case-insensitive constants' is deprecated since PHP 7.3",
        "PHP6403 0 5:16-5:18 Defining 'case-insensitive constants' is deprecated since PHP 7.3"};
    // An array, an object and a resource as constant values. The resource is known through the
    // @return tag of res(), so the last call depends on the doc comment as well as on the body.
    const std::u16string values = u"<?php\ndefine('A', [1]);\ndefine('B', new stdClass);\n"
                                  u"/** @return resource */\nfunction res() { return STDIN; }\ndefine('C', res());\n";
    // With the same values, 5.6 gives all three codes, 7.4 drops the one for arrays, and 8.0
    // accepts the object too. The 8.0 row leaves PHP6408 out of its codes, so it says nothing
    // about the resource. In the last row the name resolves to a user function of namespace N, to
    // which the rules of the global define() do not apply.
    ExpectRows({
        {"a third argument on 7.3", caseInsensitive, {"PHP6403"}, deprecated, u"7.3"},
        {"a third argument on 8.2", caseInsensitive, {"PHP6403"}, deprecated, u"8.2"},
        {"a third argument on 7.2", caseInsensitive, {"PHP6403"}, {}, u"7.2"},
        {"no version known", caseInsensitive, {"PHP6403"}, {}},
        {"values on 5.6",
         values,
         {"PHP0406", "PHP6409", "PHP6408"},
         {"PHP6409 1 2:13-2:16 Array constants are supported since PHP 7.",
          "PHP0406 1 3:13-3:25 Argument '2' passed to define() is expected to be of type scalar|array|NULL|resource, "
          "stdClass given",
          "PHP6408 0 6:13-6:18 While it is possible to define resource constants, it is not recommended and may cause "
          "unpredictable behavior."},
         u"5.6"},
        {"values on 7.4",
         values,
         {"PHP0406", "PHP6409", "PHP6408"},
         {"PHP0406 1 3:13-3:25 Argument '2' passed to define() is expected to be of type scalar|array|NULL|resource, "
          "stdClass given",
          "PHP6408 0 6:13-6:18 While it is possible to define resource constants, it is not recommended and may cause "
          "unpredictable behavior."},
         u"7.4"},
        {"values on 8.0", values, {"PHP0406", "PHP6409"}, {}, u"8.0"},
        {"a namespaced define is another function",
         u"<?php\nnamespace N;\nfunction define($a, $b, $c) {}\n\\N\\define('B', 1, true);\n",
         {"PHP6403"},
         {},
         u"8.2"},
    });
}

// Covers too few, too many and wrongly named arguments. The expected text also fixes how
// parameters are written: neighbours are joined to a range of positions, a lone one appears by
// name, and a signature without names falls back to the position.
TEST(CheckCallsTest, ArgumentCounts) {
    // In the first row 1 fills $a and the named argument fills $e. That leaves $b, $c and $d,
    // positions 2 to 4, as a run, and $f alone, hence "2..4,$f". The Closure type of the second
    // row has no parameter names, so even a single one is written as 3. Further down, w0(1, ...$a)
    // counts as 2 provided: the unpacked list counts as one argument as soon as a plain one
    // exceeds the limit, but on its own it may be empty and passes.
    ExpectRows({
        {"missing parameters in runs, a single one by name",
         u"<?php\nfunction f($a, $b, $c, $d, $e, $f) {}\nf(1, e: 5);\n",
         {"PHP0423"},
         {"PHP0423 1 3:1-3:2 Missing argument 2..4,$f for f()"}},
        {"a callee that cannot name its parameters",
         u"<?php\n/** @param \\Closure(int, int, int): void $g */\nfunction f($g) { $g(1); }\n"
         u"/** @param \\Closure(int, int, int): void $g */\nfunction h($g) { $g(1, 2); }\n",
         {"PHP0423"},
         {"PHP0423 1 3:18-3:20 Missing argument 2..3 for callable()",
          "PHP0423 1 5:18-5:20 Missing argument 3 for callable()"}},
        {"a closure's parameters with defaults may be left out, those before them not",
         u"<?php\nfunction f() { $m = static function ($a, $b, $c = []) { return $c; }; $m([1], [2]); $m([1]); }\n",
         {"PHP0423"},
         {"PHP0423 1 2:85-2:87 Missing argument $b for callable()"}},
        {"too many arguments, a variadic last parameter takes them",
         u"<?php\nfunction g() {}\ng(1, 2);\nfunction h($a, ...$r) {}\nh(1, 2, 3);\nfunction k($a) {}\nk(1,  2, 3);\n",
         {"PHP0443"},
         {"PHP0443 1 3:3-3:7 Too many arguments to function g(). 2 provided, but 0 accepted.",
          "PHP0443 1 7:7-7:11 Too many arguments to function k(). 3 provided, but 1 accepted."}},
        {"an unpacked list may be empty; the arguments before it still count",
         u"<?php\nfunction w0() {}\nfunction g(array $a) { w0(...$a); w0(...func_get_args()); w0(1, ...$a); }\n",
         {"PHP0443"},
         {"PHP0443 1 3:62-3:70 Too many arguments to function w0(). 2 provided, but 0 accepted."}},
        {"a routine reading its arguments as a list takes any number",
         u"<?php\nfunction v() { return func_get_args(); }\nv(1, 2, 3);\nfunction w() { return 1; }\nw(1, 2, 3);\n",
         {"PHP0443"},
         {"PHP0443 1 5:3-5:10 Too many arguments to function w(). 3 provided, but 0 accepted."}},
        {"a Closure or callable of no known signature takes any arguments; a closure's own list still counts",
         u"<?php\nfunction f(\\Closure $c, callable $d) { $c(1, 2); $d(1); $c->__invoke(3); }\n"
         u"/** @param callable $e */\nfunction g($e) { $e(1); if ($e instanceof \\Closure) { $e(2); } }\n"
         u"function h() { $x = function () { return 1; }; $x(1); }\n",
         {"PHP0443"},
         {"PHP0443 1 5:51-5:52 Too many arguments to function callable(). 1 provided, but 0 accepted."}},
        {"named arguments",
         u"<?php\nfunction f($a, $b = 2) {}\nf(1, c: 3);\nf(1, a: 2);\n",
         {"PHP2422", "PHP2424"},
         {"PHP2422 3 3:6-3:8 Unknown named parameter $c",
          "PHP2424 3 4:6-4:10 Named parameter $a overwrites previous argument"}},
    });
}

// The diagnostic carries a second span besides the one it is shown at, and the expected lines of
// the tables do not include it. The test therefore reads the typed data of the error and cuts the
// text out of the source.
TEST(CheckCallsTest, TooManyArgumentsKeepTheSpanToRemove) {
    auto project = testing::LibraryFlowProject::Create();
    // The two spaces after the first comma show that the removal takes in the separator and all
    // the blanks: without ",  2, 3" the call reads k(1), and without "1, 2" the other one reads
    // g().
    const std::u16string code = u"<?php\nfunction g() {}\ng(1, 2);\nfunction k($a) {}\nk(1,  2, 3);\n";
    ASSERT_TRUE(project->Add(u"/test/check.php", code));
    std::vector<std::string> removals;
    // DataAs gives null for diagnostics that carry other data, which also serves as the filter
    // here.
    for (const errors::CommonError& error : testing::CheckUnit(project->Units().back(), project->Tables()))
        if (const auto* data = error.DataAs<errors::TooManyArgsError>())
            removals.push_back(text::Utf16ToUtf8(code.substr(static_cast<std::size_t>(data->SurplusSpan.Start()),
                                                             static_cast<std::size_t>(data->SurplusSpan.Length()))));
    // Without parameters both spans start at the first argument; otherwise
    // the removal starts after the last accepted one.
    EXPECT_EQ(removals, (std::vector<std::string>{"1, 2", ",  2, 3"}));
}

// Argument types depend on the file's strict_types setting; arguments by reference depend on how
// the called function returns its value.
TEST(CheckCallsTest, ArgumentTypes) {
    // Three calls, one diagnostic: '12' is numeric and 1.5 is a number, so both pass for an int
    // parameter, and only 'abc' is reported.
    const std::u16string loose = u"<?php\nfunction f(int $i) {}\nf('12');\nf('abc');\nf(1.5);\n";
    const std::u16string strict = u"<?php\ndeclare(strict_types=1);\nfunction f(int $i) {}\nf('12');\nf('abc');\n";
    // In the last row r2() returns by value, so both passing it by reference and assigning it by
    // reference are reported, under different codes. The function r3() is declared with & and may
    // be used in both places.
    ExpectRows({
        {"a numeric string passes without strict types",
         loose,
         {"PHP0406"},
         {"PHP0406 1 4:3-4:8 Argument '1' passed to f() is expected to be of type int, string given"}},
        {"with strict types no string passes",
         strict,
         {"PHP0406"},
         {"PHP0406 1 4:3-4:7 Argument '1' passed to f() is expected to be of type int, string given",
          "PHP0406 1 5:3-5:8 Argument '1' passed to f() is expected to be of type int, string given"}},
        {"a call's value taken by reference",
         u"<?php\nfunction r(&$x) {}\nfunction r2() { return 1; }\nfunction &r3() { static $v; return $v; }\n"
         u"r(r2());\n$y = &r2();\nr(r3());\n$z = &r3();\n",
         {"PHP1401", "PHP0445"},
         {"PHP1401 1 5:3-5:7 Only variables can be passed by reference",
          "PHP0445 1 6:7-6:11 Only variables should be assigned by reference"}},
    });
}

// An unknown name is reported only where nothing at hand could explain it. A guard such as
// function_exists or method_exists, a trait, a base class that cannot be found and a magic __call
// each change the outcome.
TEST(CheckCallsTest, UnknownFunctionsAndMethods) {
    // The guard holds inside its branch only, so the second nope() is reported. Within a class the
    // suggestion follows the kind of method, $this->nope for an instance method and self::s for a
    // static one, while the fully qualified \nope() gets none. Relative names are completed with
    // the namespace: R\away() in N\M becomes N\M\R\away, and \Q\lost() only loses its leading
    // separator. On $this in a trait the method may come from the class using it, and below an
    // unknown base it may be inherited.
    ExpectRows({
        {"function_exists guards the call",
         u"<?php\nif (function_exists('nope')) { nope(); }\nnope();\n",
         {"PHP0417"},
         {"PHP0417 1 3:1-3:5 Call to unknown function: 'nope'"}},
        {"a method of the class is suggested",
         u"<?php\nclass A {\n  function nope() {}\n  static function s() {}\n  function m() { nope(); s(); \\nope(); "
         u"}\n}\n",
         {"PHP0417"},
         {"PHP0417 1 5:18-5:22 Call to unknown function: 'nope' => $this->nope",
          "PHP0417 1 5:26-5:27 Call to unknown function: 's' => self::s",
          "PHP0417 1 5:31-5:36 Call to unknown function: 'nope'"}},
        {"a namespaced name reads as PHP reports it, with its separators",
         u"<?php\nnamespace N\\M;\ngone();\n\\Q\\lost();\nR\\away();\n",
         {"PHP0417"},
         {"PHP0417 1 3:1-3:5 Call to unknown function: 'N\\M\\gone'",
          "PHP0417 1 4:1-4:8 Call to unknown function: 'Q\\lost'",
          "PHP0417 1 5:1-5:7 Call to unknown function: 'N\\M\\R\\away'"}},
        {"an unknown method on $this of a trait is never reported",
         u"<?php\ntrait T { function m() { $this->unknown(); } }\nclass B { function m() { $this->unknown(); } }\n",
         {"PHP0418"},
         {"PHP0418 1 3:33-3:40 Call to unknown method: B::unknown()"}},
        {"nor on a class or interface with an unknown base",
         u"<?php\nclass C extends Gone { function m() { $this->unknown(); } }\ninterface I extends Lost {}\n"
         u"function f(I $i, C $c) { $i->save(); $c->load(); }\n",
         {"PHP0418"},
         {}},
        {"method_exists guards the call",
         u"<?php\nclass D { function m() { if (method_exists($this, 'n')) { $this->n(); } } }\n",
         {"PHP0418"},
         {}},
        {"a method on a value that is no object",
         u"<?php\nfunction f() { $i = 1; $i->m(); }\n",
         {"PHP0404"},
         {"PHP0404 1 2:28-2:29 Call to a member function m() on a non-object of type int"}},
        {"names of indirect calls",
         u"<?php\nfunction f() { $f = 1; $f(); $o = new stdClass; $m = 1; $o->$m(); $n = 'x'; $o->$n(); }\n",
         {"PHP0402"},
         {"PHP0402 1 2:24-2:26 Illegal function name of type 'int', name must be of type string, array or callable",
          "PHP0402 1 2:61-2:63 Illegal function name of type 'int', name must be of type string"}},
        {"a call through the magic __call",
         u"<?php\nclass M { function __call($n, $a) {} }\n(new M)->x();\n",
         {"PHP6615"},
         {"PHP6615 -1 3:10-3:11 Method M::x() is not defined. The call is passed to the magic M::__call() method."}},
    });
    // 42 is 43 without the lowest bit, the one that ReportUnknown tests, so a call that is
    // reported under the default flags gives nothing here.
    EXPECT_TRUE(testing::WithCodes(Check(u"<?php\nnope();\n", std::nullopt, 42), {"PHP0417"}).empty());
}

// Both rules depend on where the call stands: the class scope decides whether a member is visible,
// and the presence of $this decides whether Class::method() may reach an instance method.
TEST(CheckCallsTest, VisibilityAndStaticCalls) {
    // Q::m() is as private as P::m(), but PHP routes an inaccessible call to __call, so only P is
    // reported. The closures read private members of P and are bound to that class, one directly
    // by Closure::bind and one through a variable by a later bindTo, so neither is judged by the
    // scope it is written in. In the last row the static method s() has no $this to pass on; its
    // static::m() is reported under S, the class that declares m.
    ExpectRows({
        {"a private method from outside, unless the class has __call",
         u"<?php\nclass P { private function m() {} function own() { $this->m(); } }\n"
         u"class Q { private function m() {} function __call($n, $a) {} }\n(new P)->m();\n(new Q)->m();\n",
         {"PHP1416"},
         {"PHP1416 2 4:10-4:11 Member has private visibility and is not accessible from the current context."}},
        {"a closure may be bound to the member's class",
         u"<?php\nclass P { private $p = 1; private function m() {} }\n"
         u"$read = \\Closure::bind(static function (P $o) { $o->m(); return $o->p; }, null, P::class);\n"
         u"$f = function (P $o) { return $o->p; };\n$g = $f->bindTo(null, P::class);\n",
         {"PHP1416"},
         {}},
        {"a protected property from outside",
         u"<?php\nclass P { protected $p = 1; }\necho (new P)->p;\n",
         {"PHP1416"},
         {"PHP1416 2 3:15-3:16 Member has protected visibility and is not accessible from the current context."}},
        {"an instance method called statically",
         u"<?php\nclass S { function m() {} static function s() {} }\nS::m();\nS::s();\n",
         {"PHP1413"},
         {"PHP1413 2 3:1-3:5 Instance method 'S::m' should not be called statically"}},
        {"a static call through $this, its class or a parent from an instance method passes $this",
         u"<?php\nclass S { function m() {} }\nclass T extends S {\n  function n() { $this::m(); static::m(); S::m(); "
         u"}\n"
         u"  static function s() { static::m(); }\n}\n",
         {"PHP1413"},
         {"PHP1413 2 5:25-5:34 Instance method 'S::m' should not be called statically"}},
    });
}

// Reads and writes of properties. Several rows hold an accepted access next to a reported one, so
// that a rule which becomes too strict fails as well as one that becomes too loose.
TEST(CheckCallsTest, Properties) {
    // Writes to the readonly $p in the constructor of R and in its subclass S pass, and only the
    // one outside both classes is reported. With __get, the property $a declared by the @property
    // tag gives nothing, while $b gives PHP6602 in place of PHP0416; both codes are listed to
    // prove that the second stays away. For the typed property the span covers the assigned value
    // 'x', not the property.
    ExpectRows({
        {"a readonly property written in its class or a subclass, and elsewhere",
         u"<?php\nclass R { public readonly int $p; function __construct() { $this->p = 1; } }\n"
         u"class S extends R { function w() { $this->p = 2; } }\n$r = new R;\n$r->p = 3;\n",
         {"PHP2436"},
         {"PHP2436 3 5:5-5:6 Cannot modify readonly property R::$p"}},
        {"an unknown property is reported under its own flag",
         u"<?php\nclass U { public $a; }\nfunction f(U $u) { return $u->b; }\n",
         {"PHP0416"},
         {"PHP0416 1 3:31-3:32 Undefined property: U::$b"}},
        {"properties served by __get",
         u"<?php\n/** @property int $a */\nclass G { function __get($n) { return 1; } }\n$g = new G;\n"
         u"echo $g->a, $g->b;\n",
         {"PHP6602", "PHP0416"},
         {"PHP6602 -1 5:17-5:18 Property $b accessed via magic method G::__get(): int."}},
        {"a value of the wrong type written into a typed property",
         u"<?php\nclass T { public int $i = 0; }\n$t = new T;\n$t->i = 'x';\n",
         {"PHP0410"},
         {"PHP0410 1 4:9-4:12 Cannot implicitly convert 'string' to 'int'"}},
        {"a property of a value that is no object",
         u"<?php\nfunction f() { $i = 1; return $i->p; }\n",
         {"PHP0407"},
         {"PHP0407 1 2:35-2:36 Trying to get property of non-object of type int"}},
    });
    // 11 is 43 without 32. The fixture is the one that reports U::$b in the table, so its silence
    // here shows that undefined properties depend on that bit.
    EXPECT_TRUE(testing::WithCodes(
                    Check(u"<?php\nclass U { public $a; }\nfunction f(U $u) { return $u->b; }\n", std::nullopt, 11),
                    {"PHP0416"})
                    .empty());
}

// Global, class and magic constants, including the replacement offered when another spelling would
// work.
TEST(CheckCallsTest, Constants) {
    // The name limit matches the local $limit and gets it as a replacement; NOPE matches nothing
    // and gets none. The check with defined() covers OK inside its branch. B::X exists, but only
    // through A, so A is suggested as the qualifier; self::X within B is left alone. The plain
    // function f has no class for __CLASS__ to name.
    ExpectRows({
        {"an unknown constant named like a local suggests the variable",
         u"<?php\nfunction f() { $limit = 1; return limit + NOPE; }\nif (defined('OK')) { echo OK; }\n",
         {"PHP0415"},
         {"PHP0415 1 2:35-2:40 Use of undefined constant 'limit' => $limit",
          "PHP0415 1 2:43-2:47 Use of undefined constant 'NOPE'"}},
        {"an unknown class constant, one reached through a child",
         u"<?php\nclass A { const X = 1; }\nclass B extends A { function m() { return self::X; } }\necho B::X;\necho "
         u"A::Y;\n",
         {"PHP0414", "PHP6606"},
         {"PHP6606 0 4:6-4:7 Constant from class 'A' referenced through child. => A",
          "PHP0414 1 5:9-5:10 Undefined class constant 'A::Y'"}},
        {"a magic constant outside its context",
         u"<?php\nfunction f() { return __CLASS__; }\n",
         {"PHP6608"},
         {"PHP6608 0 2:23-2:32 Constant __CLASS__ is used outside valid context. The value will be always empty."}},
    });
}

// Each kind of type that cannot be instantiated has its own code, so all four are listed and one
// fixture shows that they are not mixed up.
TEST(CheckCallsTest, ObjectCreation) {
    // The new static() in the abstract class A is not reported, since static may stand for a
    // concrete subclass when make() runs. A class without a constructor accepts empty parentheses,
    // so new N() passes and only new N(1) is reported, at the class name.
    ExpectRows({
        {"new of an interface, an abstract class, a trait and an enum",
         u"<?php\ninterface I {}\nabstract class A { static function make() { return new static(); } }\ntrait T {}\n"
         u"enum E {}\nnew I; new A; new T; new E;\n",
         {"PHP2402", "PHP2401", "PHP2410", "PHP2427"},
         {"PHP2402 3 6:5-6:6 Cannot instantiate interface 'I'",
          "PHP2401 3 6:12-6:13 Cannot instantiate abstract class 'A'",
          "PHP2410 3 6:19-6:20 Cannot instantiate trait 'T'", "PHP2427 3 6:26-6:27 Cannot instantiate enum 'E'"}},
        {"arguments to a class without constructor",
         u"<?php\nclass N {}\nnew N(1);\nnew N();\n",
         {"PHP0441"},
         {"PHP0441 1 3:5-3:6 Class 'N' does not have any constructor and shall be called without arguments"}},
    });
}

// Class names in type positions and in checks, where the same unknown or unsuitable class may
// weigh differently depending on its place.
TEST(CheckCallsTest, TypeReferences) {
    // Asking whether Missing exists lowers the number after the code from 1 to -1; Missing2 in a
    // plain new keeps 1. In the intersection only the trait T is named, not the interface I. For
    // ?Lost the span begins at column 27, after the question mark, so it covers the class name
    // alone.
    ExpectRows({
        {"an unknown class inside class_exists(X::class) is a hint",
         u"<?php\nif (class_exists(Missing::class)) {}\nnew Missing2;\n",
         {"PHP0413"},
         {"PHP0413 -1 2:18-2:25 Use of unknown class: 'Missing'",
          "PHP0413 1 3:5-3:13 Use of unknown class: 'Missing2'"}},
        {"a trait in an intersection type",
         u"<?php\ntrait T {}\ninterface I {}\nfunction f(I&T $x) { return $x; }\n",
         {"PHP2430"},
         {"PHP2430 3 4:14-4:15 \"T\" cannot be used as an intersection type"}},
        {"unknown members of a union, null skipped",
         u"<?php\nfunction f(Gone|null $x, ?Lost $y) { return [$x, $y]; }\n",
         {"PHP0413"},
         {"PHP0413 1 2:12-2:16 Use of unknown class: 'Gone'", "PHP0413 1 2:27-2:31 Use of unknown class: 'Lost'"}},
        {"instanceof a trait",
         u"<?php\ntrait T {}\nfunction f($x) { return $x instanceof T; }\n",
         {"PHP0444"},
         {"PHP0444 1 3:39-3:40 Object cannot be an instance of a trait. T is a trait."}},
    });
}

// A callee that is not known may take its parameters by reference and so assign the variables
// passed to it. Such an argument must not count as a read of an unassigned variable, nor may later
// reads of it.
TEST(CheckCallsTest, ArgumentsOfCallsOfNothingKnownMayBeOutputs) {
    // In the first row make() is not declared, so nothing is known about $o or its parse() method,
    // and $errors may be filled by the call. The unknown function itself is outside the codes
    // compared here. The last row is the counterpart: g() is known to take $a by value, so $in
    // cannot be an output and is reported.
    ExpectRows({
        {"a method of a mixed receiver",
         u"<?php\nfunction f() { $o = make(); $o->parse('x', $errors); return $errors; }\n",
         {"PHP1412"},
         {}},
        {"an unknown function", u"<?php\nfunction f() { unknown_fn($out); echo $out; }\n", {"PHP1412"}, {}},
        {"a Closure of no known signature",
         u"<?php\nfunction f(\\Closure $c) { $c($out); echo $out; }\n", {"PHP1412"}, {}},
        {"a known callee keeps its rules",
         u"<?php\nfunction g($a) {}\nfunction f() { g($in); }\n",
         {"PHP1412"},
         {"PHP1412 2 3:18-3:21 Use of unassigned variable '$in'"}},
    });
}

} // namespace
} // namespace quorvale::php::controlflow::analysis

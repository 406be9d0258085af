// The checks of a whole routine, as golden lines of the diagnostic pass over
// small files: returns against the expected type, exits and unreachable code,
// magic methods, unused variables, labels, the type-table limit, and the
// version and deprecation of what a routine uses.
#include "CheckTestSupport.h"
#include "DeclarationOracleSupport.h"
#include "IntrinsicFlowSupport.h"

#include "flow/CheckAnalysisVisitor.h"
#include "flow/RoutineAnalysis.h"
#include "flow/RoutineErrors.h"
#include "types/errors/CommonErrorKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis {
namespace {

using testing::CheckCode;
using testing::WithCodes;
using Lines = std::vector<std::string>;

// One golden case. Codes names the diagnostics the case is about, so an empty Expected asserts
// that none of them appears. An expected line holds the code, the severity, the span and the
// message. Columns count from 1 and the end is exclusive: in "<?php function f()" the name follows
// 15 characters, which gives 1:16-1:17.
struct Row {
    const char* Name;
    std::u16string Code;
    std::vector<std::string> Codes;
    Lines Expected;
    int32_t Flags = 43;
};

// A row that fails does not stop the ones after it, and its Name identifies it in the output.
void ExpectRows(const std::vector<Row>& rows) {
    for (const Row& row : rows)
        EXPECT_EQ(WithCodes(CheckCode(row.Code, row.Flags), row.Codes), row.Expected) << row.Name;
}

/// A run over a project whose environment is PHP `version`.
Lines CheckCodeAt(std::u16string_view version, const std::u16string& code) {
    // Code that does not parse yields a line that no expectation contains, so even a case that
    // expects an empty list fails instead of passing unnoticed.
    auto project = testing::LibraryFlowProject::Create();
    testing::SetPhpVersion(*project, version);
    if (!project->Add(u"/test/check.php", code) || project->Units().empty())
        return {"does not parse"};
    return testing::Describe(testing::CheckUnit(project->Units().back(), project->Tables(), 43), code);
}

// PHP0405 is about reaching the end without a value, PHP0408 about the type of a returned value.
// Most rows filter for the code that must stay silent as well as for the one expected, so adding a
// second report for the same mistake breaks them.
TEST(CheckRoutineTest, ReturnsAreHeldToTheDeclaredOrDocumentedType) {
    // The first rows vary one body that falls through when rand() gives 0: a constructor and a
    // documented type that includes void are exempt, while a closure has no name to mark and gets
    // its whole heading, 1:12-1:28. Returning the result of a void call gives PHP1409 at the call
    // and no PHP0408 on top. The NoReturn attribute gives PHP2426 at the return statement, and
    // none of the other three codes although the end can be reached too.
    ExpectRows({
        {"a declared int that can reach its end", u"<?php function f(): int { if (rand()) return 1; }",
         {"PHP0405"}, {"PHP0405 1 1:16-1:17 'f': not all code paths return a value"}},
        {"the same body in a constructor", u"<?php class A { function __construct(): int { if (rand()) return 1; } }",
         {"PHP0405"}, {}},
        {"a closure is named Lambda at its heading", u"<?php $f = function (): int { if (rand()) return 1; };",
         {"PHP0405"}, {"PHP0405 1 1:12-1:28 'Lambda': not all code paths return a value"}},
        {"a documented return type asks for a value", u"<?php /** @return int */ function f() { if (rand()) return 1; }",
         {"PHP0405"}, {"PHP0405 1 1:35-1:36 'f': not all code paths return a value"}},
        {"a documented void lets the end be reached", u"<?php /** @return void|int */ function f() { if (rand()) return 1; }",
         {"PHP0405", "PHP0408"}, {}},
        {"a bare return where a string is declared", u"<?php function f(): string { return; }", {"PHP0408"},
         {"PHP0408 1 1:30-1:37 Return value of f() is expected to be of type string, void returned"}},
        {"a nullable hint needs no value", u"<?php function f(): ?string { return; }", {"PHP0408", "PHP0405"}, {}},
        {"without type or tag the returns are the expectation",
         u"<?php function f() { if (rand()) return 1; if (rand()) return 'a'; return; }", {"PHP0408", "PHP0405"}, {}},
        {"a value of another type", u"<?php function f(): int { return 'abc'; }", {"PHP0408"},
         {"PHP0408 1 1:34-1:39 Return value of f() is expected to be of type int, string returned"}},
        {"a value returned from a void function", u"<?php function f(): void { return 1; }", {"PHP0408"},
         {"PHP0408 1 1:35-1:36 Return value of f() is expected to be of type void, int returned"}},
        {"the result of a void call", u"<?php function v(): void {} function f(): int { return v(); }", {"PHP1409", "PHP0408"},
         {"PHP1409 1 1:56-1:57 Using \"void' as a return value from a function v()"}},
        {"a generator is not checked", u"<?php function f(): int { if (rand()) yield 1; return 'a'; }",
         {"PHP0405", "PHP0408"}, {}},
        {"a NoReturn routine may not return", u"<?php #[NoReturn] function f() { if (rand()) return 1; }",
         {"PHP2426", "PHP0405", "PHP0408", "PHP1404"}, {"PHP2426 3 1:46-1:55 A never-returning function must not return"}},
    });
}

TEST(CheckRoutineTest, AStrictFileComparesReturnedValuesStrictly) {
    // A float passes for an int in a loose file (PHP converts it) and is a
    // type error under strict types.
    const std::u16string body = u"function f(): int { return 1.5; }";
    // Both runs share one body, so the declare statement is the only difference between them.
    EXPECT_EQ(WithCodes(CheckCode(u"<?php " + body), {"PHP0408"}), Lines{});
    EXPECT_EQ(WithCodes(CheckCode(u"<?php declare(strict_types=1); " + body), {"PHP0408"}),
              Lines{"PHP0408 1 1:59-1:62 Return value of f() is expected to be of type int, float returned"});
    // The flag alone, without a declare statement, has to give the same strictness. Only the
    // number of reports is compared, because without the 25 characters of the declaration the span
    // lies further left.
    EXPECT_EQ(WithCodes(CheckCode(u"<?php " + body, 43 | AnalysisFlags::StrictTypes), {"PHP0408"}).size(), 1u);
}

// Three codes must not overlap here. Reaching the end of a declared never routine is PHP1404 at
// its name and never also PHP0405; an explicit return is PHP2426 at the statement and not PHP1404.
TEST(CheckRoutineTest, ANeverRoutineThatReachesItsEndFailsImplicitly) {
    // PHP: "f(): never-returning function must not implicitly return".
    ExpectRows({
        {"an empty never body", u"<?php function f(): never { }", {"PHP1404", "PHP0405"},
         {"PHP1404 2 1:16-1:17 never-returning function must not implicitly return"}},
        {"a never body that exits on one path only", u"<?php function f(): never { if (rand()) exit(); }",
         {"PHP1404", "PHP0405"}, {"PHP1404 2 1:16-1:17 never-returning function must not implicitly return"}},
        {"a never body that always throws", u"<?php function f(): never { throw new Exception(); }",
         {"PHP1404", "PHP0405", "PHP0420"}, {}},
        {"a never body that returns", u"<?php function f(): never { return; }", {"PHP1404", "PHP0405", "PHP2426"},
         {"PHP2426 3 1:29-1:36 A never-returning function must not return"}},
        // A call of a routine that never returns ends the path as a throw
        // does, whether the callee is declared before or after.
        {"a never body ending in a call of another never routine",
         u"<?php function f(bool $b): never { if ($b) { throw new Exception(); } g(); }\n"
         u"function g(): never { throw new Exception(); }",
         {"PHP1404", "PHP0405"}, {}},
        {"an int body whose other path ends in a never call",
         u"<?php function h(): never { exit(1); }\nfunction f(bool $b): int { if ($b) { return 1; } h(); }",
         {"PHP1404", "PHP0405"}, {}},
        {"a documented never body that reaches its end: PHP checks only a declared never",
         u"<?php /** @return never */ function f(callable $exit) { $exit(); }",
         {"PHP1404", "PHP0405"}, {}},
        {"a documented never body ending in a never call",
         u"<?php function h(): never { exit(1); }\n/** @return never */ function f(bool $b) { if ($b) exit(); h(); }",
         {"PHP1404", "PHP0405"}, {}},
    });
}

// Two questions are covered: whether the end of a routine can be reached at all (PHP0420, at its
// name) and whether a statement can be reached (PHP0419, at the statement). An endless loop is
// accepted where it is declared, by never, and in global code.
TEST(CheckRoutineTest, ExitsAndUnreachableCode) {
    // The later rows fix what may decide a branch. PHP_INT_SIZE or PHP_OS_FAMILY differ between
    // machines, so the value on one of them must not make the other branch dead. A type gathered
    // from writes, a default or a doc comment is not enforced by PHP, so null stays possible. A
    // declared int cannot hold null, so the branch behind null === $this->x is dead, and so is the
    // one behind a program constant that is false.
    ExpectRows({
        {"an endless loop", u"<?php function f() { while (true) { } }", {"PHP0420"},
         {"PHP0420 1 1:16-1:17 The routine never returns. It seems it contains an infinite loop"}},
        {"an endless loop in a never routine", u"<?php function f(): never { while (true) { } }", {"PHP0420"}, {}},
        {"global code may loop forever", u"<?php while (true) { }", {"PHP0420"}, {}},
        {"code after a return", u"<?php function f() { return 1; echo 2; }", {"PHP0419"},
         {"PHP0419 1 1:32-1:39 Unreachable code detected"}},
        {"the interpreter's own constants decide no branch, even when tested through a local",
         u"<?php namespace N;\nfunction f() {\n  if (4 === \\PHP_INT_SIZE) { return 1; }\n"
         u"  if ('\\\\' === DIRECTORY_SEPARATOR) { return 2; }\n  $w = PHP_OS_FAMILY === 'Windows';\n"
         u"  if ($w) { return 3; }\n  if (PHP_SAPI === 'phpdbg' || PHP_EOL !== \"\\n\") { return 4; }\n"
         u"  if (PHP_VERSION_ID < 70000) { return 5; }\n  return 0;\n}",
         {"PHP0419"},
         {}},
        {"a property typed by the writes seen, its default or its doc comment decides no comparison",
         u"<?php class U {\n  private $x;\n  private static $t;\n  private $d = false;\n  /** @var int */ private $n;\n"
         u"  function g() { if (null === $this->x) { $this->x = 5; } return $this->x; }\n"
         u"  static function s() { self::$t = microtime(true); if (self::$t === null) { return 1; } return 2; }\n"
         u"  function h() { if ($this->d === true || $this->n === null) { return 1; } return 2; }\n}",
         {"PHP0419"},
         {}},
        {"a declared property type does",
         u"<?php class V { private int $x = 0;\nfunction g() { if (null === $this->x) { return 1; } return 2; } }",
         {"PHP0419"},
         {"PHP0419 1 2:41-2:50 Unreachable code detected"}},
        {"a constant of the program still does",
         u"<?php const DEBUG = false;\nfunction f() { if (DEBUG) { return 1; } return 0; }", {"PHP0419"},
         {"PHP0419 1 2:29-2:38 Unreachable code detected"}},
    });
}

// The position depends on what is wrong. With no return at all the method's name is marked,
// 1:26-1:36; with a return of the wrong kind it is the whole statement including its semicolon,
// 1:41-1:50 for "return 5;".
TEST(CheckRoutineTest, MagicMethodsReturnWhatPhpExpects) {
    // Returning the call of parent::__construct() is let through although the statement has an
    // expression; returning 1 from a constructor or destructor is not.
    ExpectRows({
        {"__toString without a return", u"<?php class A { function __toString() { } }", {"PHP0435"},
         {"PHP0435 1 1:26-1:36 Method __toString() must return a string value"}},
        {"__toString returning an int", u"<?php class A { function __toString() { return 5; } }", {"PHP0435"},
         {"PHP0435 1 1:41-1:50 Method __toString() must return a string value"}},
        {"__toString returning a string", u"<?php class A { function __toString() { return 'a'; } }", {"PHP0435"}, {}},
        {"a constructor passing its parent's on",
         u"<?php class P { function __construct() {} } class A extends P { function __construct() { return parent::__construct(); } }",
         {"PHP0436"}, {}},
        {"a constructor returning a value", u"<?php class A { function __construct() { return 1; } }", {"PHP0436"},
         {"PHP0436 1 1:42-1:51 Method __construct() should not return a value"}},
        {"a destructor returning a value", u"<?php class A { function __destruct() { return 1; } }", {"PHP0436"},
         {"PHP0436 1 1:41-1:50 Method __destruct() should not return a value"}},
    });
}

// Most rows pair a variable that is exempt with one that is not, so a row fails both when an
// exemption is lost and when it grows too wide.
TEST(CheckRoutineTest, UnusedVariablesAndTheirSkips) {
    // "workaround" is accepted within a name in either casing, but "scope" only in lower case, so
    // $Scope is reported. Writing to a by-reference parameter or import is visible outside the
    // routine and counts as use; the same write to a by-value one is lost. In the closure row the
    // outer $a and $b are both returned, so the one report is for the write to $b inside the
    // closure. An object of class L is kept for its destructor, while M has none.
    ExpectRows({
        {"deliberate names", u"<?php function f() { $workaroundX = 1; $myWorkAround = 2; $scope = 3; $Scope = 4; }",
         {"PHP0421"}, {"PHP0421 -1 1:71-1:77 The variable '$Scope' is assigned, but its value is never used"}},
        {"a by-reference parameter is an output", u"<?php function f(&$a, $b) { $a = 1; $b = 2; }", {"PHP0421"},
         {"PHP0421 -1 1:23-1:25 The variable '$b' is assigned, but its value is never used"}},
        {"a variable an inline @var documents", u"<?php function f() { /** @var int $x */ $x = 1; $y = 2; }", {"PHP0421"},
         {"PHP0421 -1 1:49-1:51 The variable '$y' is assigned, but its value is never used"}},
        {"an object whose destructor does the work",
         u"<?php class L { function __destruct() {} } class M {} function f() { $l = new L(); $m = new M(); }",
         {"PHP0421"}, {"PHP0421 -1 1:84-1:86 The variable '$m' is assigned, but its value is never used"}},
        {"a by-reference closure import",
         u"<?php function f() { $a = 0; $b = 0; $g = function () use (&$a, $b) { $a = 1; $b = 2; }; $g(); return [$a, $b]; }",
         {"PHP0421"}, {"PHP0421 -1 1:65-1:67 The variable '$b' is assigned, but its value is never used"}},
    });
}

// Both reports have code 421 and severity -1, so the golden lines could not tell a parameter from
// a local. The attached data does, which is why this test looks at the error objects.
TEST(CheckRoutineTest, AnUnusedParameterIsItsOwnKindWithTheHintSeverity) {
    auto project = testing::LibraryFlowProject::Create();
    ASSERT_TRUE(project->Add(u"/test/check.php", u"<?php function f($p) { $p = 1; $q = 2; }"));
    const auto errors = testing::CheckUnit(project->Units().back(), project->Tables(), 43);
    // Has to stop the test when it fails, since the lines below index both elements.
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& error : errors) {
        EXPECT_EQ(error.Info()->Code(), 421);
        EXPECT_EQ(error.Severity(), -1);
    }
    // The argument is the bare name; the dollar sign seen in the messages is not part of it.
    EXPECT_EQ(errors[0].Args()[0], u"p");
    EXPECT_NE(errors[0].DataAs<errors::UnusedParameterError>(), nullptr);
    EXPECT_EQ(errors[1].Args()[0], u"q");
    EXPECT_EQ(errors[1].DataAs<errors::UnusedParameterError>(), nullptr);
}

// In the second row the goto counts as a use of label a, so only the repeated definition is
// reported, at the second "a:" in columns 33 to 35 and not at the first.
TEST(CheckRoutineTest, Labels) {
    ExpectRows({
        {"undefined and unused", u"<?php function f() { goto a; b: return; }", {"PHP2405", "PHP0411", "PHP2403"},
         {"PHP2405 3 1:22-1:29 Use of undefined label 'a'", "PHP0411 1 1:30-1:32 Label 'b' is defined, but never used"}},
        {"defined twice", u"<?php function f() { a: echo 1; a: goto a; }", {"PHP2405", "PHP0411", "PHP2403"},
         {"PHP2403 3 1:33-1:35 Label 'a' already defined"}},
    });
}

// Absent is expected twice, since the class is named twice: by the new expression in the body,
// which comes first in the list, and by the return type, which comes last. "Once" means that no
// hint of the signature repeats.
TEST(CheckRoutineTest, TheSignaturesHintsAreCheckedOnce) {
    // Each parameter's hint, then the return type; primitive hints are known.
    ExpectRows({
        {"unknown classes in the signature", u"<?php function f(int $a, Missing $b, ?Gone $c): Absent { return new Absent(); }",
         {"PHP0413"},
         {"PHP0413 1 1:69-1:75 Use of unknown class: 'Absent'", "PHP0413 1 1:26-1:33 Use of unknown class: 'Missing'",
          "PHP0413 1 1:39-1:43 Use of unknown class: 'Gone'", "PHP0413 1 1:49-1:55 Use of unknown class: 'Absent'"}},
    });
}

// Each case creates 62 different classes, C0 to C61, which is enough to fill the type table of a
// routine. The names must stay distinct, because a repeated class would not ask for another entry.
TEST(CheckRoutineTest, AFullTypeTableIsReportedOnceAtTheNameOrTheFirstCharacters) {
    // Global code has no name to mark, so the report covers the first three characters, 1:1-1:4,
    // and calls the routine '{main}'. The last row shows that two types do not set it off.
    ExpectRows({
        {"global code", u"<?php new C0; new C1; new C2; new C3; new C4; new C5; new C6; new C7; new C8; new C9; new C10; new C11; new C12; new C13; new C14; new C15; new C16; new C17; new C18; new C19; new C20; new C21; new C22; new C23; new C24; new C25; new C26; new C27; new C28; new C29; new C30; new C31; new C32; new C33; new C34; new C35; new C36; new C37; new C38; new C39; new C40; new C41; new C42; new C43; new C44; new C45; new C46; new C47; new C48; new C49; new C50; new C51; new C52; new C53; new C54; new C55; new C56; new C57; new C58; new C59; new C60; new C61;", {"PHP6613"},
         {"PHP6613 0 1:1-1:4 Internal limitation: function '{main}' utilizes too many types and type inferring and "
          "code completion might not provide complete results."}},
        {"a function", u"<?php function big() { new C0; new C1; new C2; new C3; new C4; new C5; new C6; new C7; new C8; new C9; new C10; new C11; new C12; new C13; new C14; new C15; new C16; new C17; new C18; new C19; new C20; new C21; new C22; new C23; new C24; new C25; new C26; new C27; new C28; new C29; new C30; new C31; new C32; new C33; new C34; new C35; new C36; new C37; new C38; new C39; new C40; new C41; new C42; new C43; new C44; new C45; new C46; new C47; new C48; new C49; new C50; new C51; new C52; new C53; new C54; new C55; new C56; new C57; new C58; new C59; new C60; new C61; }", {"PHP6613"},
         {"PHP6613 0 1:16-1:19 Internal limitation: function 'big' utilizes too many types and type inferring and "
          "code completion might not provide complete results."}},
        {"a few types", u"<?php new C1; new C2;", {"PHP6613"}, {}},
    });
}

// The guard's number encodes the version as major * 10000 + minor * 100, so 80100 is 8.1. The
// environment is 8.0 in all cases but the last, which makes the function too new for it.
TEST(CheckRoutineTest, TheVersionOfACalledFunctionAndTheGuardsAroundIt) {
    // array_is_list exists since PHP 8.1; a guard that asks for that version
    // makes the report a hint, a guard for less keeps its severity.
    const std::vector<std::string> codes = {"PHP6404"};
    EXPECT_EQ(WithCodes(CheckCodeAt(u"8.0", u"<?php $a = array_is_list([]);"), codes),
              Lines{"PHP6404 0 1:12-1:25 Function 'array_is_list' is available since PHP 8.1"});
    EXPECT_EQ(WithCodes(CheckCodeAt(u"8.0", u"<?php if (PHP_VERSION_ID >= 80100) { $a = array_is_list([]); }"), codes),
              Lines{"PHP6404 -1 1:43-1:56 Function 'array_is_list' is available since PHP 8.1"});
    // The same condition with its operands swapped must be recognised as the same guard.
    EXPECT_EQ(WithCodes(CheckCodeAt(u"8.0", u"<?php if (80100 <= PHP_VERSION_ID) { $a = array_is_list([]); }"), codes),
              Lines{"PHP6404 -1 1:43-1:56 Function 'array_is_list' is available since PHP 8.1"});
    // 80000 admits PHP 8.0, where the function does not exist, so severity 0 stays.
    EXPECT_EQ(WithCodes(CheckCodeAt(u"8.0", u"<?php if (PHP_VERSION_ID >= 80000) { $a = array_is_list([]); }"), codes),
              Lines{"PHP6404 0 1:43-1:56 Function 'array_is_list' is available since PHP 8.1"});
    // Asking for the function by name protects the call as well, without any version number.
    EXPECT_EQ(
        WithCodes(CheckCodeAt(u"8.0", u"<?php if (function_exists('array_is_list')) { $a = array_is_list([]); }"), codes),
        Lines{"PHP6404 -1 1:52-1:65 Function 'array_is_list' is available since PHP 8.1"});
    // The version that introduces the function is itself accepted.
    EXPECT_EQ(WithCodes(CheckCodeAt(u"8.1", u"<?php $a = array_is_list([]);"), codes), Lines{});
}

// Three callers use the same deprecated function, and only the call in h, at column 108, may be
// reported: f is deprecated itself, and m belongs to a deprecated class. The words after the tag,
// "use g", are appended to the message.
TEST(CheckRoutineTest, AUseOfWhatItsAuthorDeprecatedIsQuietInsideDeprecatedCode) {
    ExpectRows({
        {"deprecated callee, from a plain function, a deprecated one and a deprecated class",
         u"<?php /** @deprecated use g */ function old() {} /** @deprecated */ function f() { old(); } "
         u"function h() { old(); } /** @deprecated */ class K { function m() { old(); } }",
         {"PHP6406"}, {"PHP6406 0 1:108-1:111 Function 'old' has been deprecated. use g"}},
    });
}

// Drives the two passes by hand, unlike the other tests, in order to look at what is stored once
// the second one has run. Losing a first-pass diagnostic or storing it twice would both change the
// expected list.
TEST(CheckRoutineTest, ASecondPassKeepsTheDiagnosticsOfTheFirst) {
    // Reading a property of $this that is not declared asks for a second
    // pass; the blocks and the graph that had diagnostics keep them.
    const std::u16string code =
        u"<?php class A { function f(): int { $y = $x; if ($this->p) { return $y; echo 1; } } }";
    auto project = testing::LibraryFlowProject::Create();
    const auto file = project->Add(u"/test/check.php", code);
    ASSERT_TRUE(file);
    const auto routine = testing::RoutineNamed(*file, u"f");
    ASSERT_TRUE(routine);
    AnalysisChain chain;
    // The handler given here takes the place of a collecting one; the result is read back below
    // through RoutineErrors::Get with the routine's element as the key.
    auto analysis = State::CreateAnalysis(routine, project->Tables(),
                                          ErrorAnalysisSettings{&StoredErrorsHandler::Instance(), 43}, chain);
    bool needsSecondPass = false;
    ASSERT_TRUE(RoutineAnalysis::AnalyseRoutine(*analysis, chain, false, needsSecondPass));
    // If the first pass stopped asking for another, the test would no longer exercise what it is
    // about, so it ends here.
    ASSERT_TRUE(needsSecondPass);
    ASSERT_TRUE(RoutineAnalysis::Analyse2ndPass(*analysis, chain));
    // The order matters as well as the content: the read of $x first, then the unreachable echo
    // after the return, and last the report on the routine as a whole.
    const Lines expected = {"PHP1412 2 1:42-1:44 Use of unassigned variable '$x'",
                            "PHP0419 1 1:73-1:80 Unreachable code detected",
                            "PHP0405 1 1:26-1:27 'f': not all code paths return a value"};
    const auto stored = RoutineErrors::Get(routine->Element());
    ASSERT_TRUE(stored);
    EXPECT_EQ(WithCodes(testing::Describe(*stored, code), {"PHP1412", "PHP0405", "PHP0419"}), expected);
    // The file's own pass order gives the same.
    EXPECT_EQ(WithCodes(CheckCode(code), {"PHP1412", "PHP0405", "PHP0419"}), expected);
}

// The two formatters treat their parts differently, so they cannot be exchanged. The one for the
// introducing version drops a third part, the one for the removing version keeps it.
TEST(CheckRoutineTest, VersionTexts) {
    using V = text::Version;
    EXPECT_EQ(CheckAnalysisVisitor::SinceVersionString(std::nullopt), u"");
    // A major version of 0 counts as unknown and gives the same empty text as a missing version.
    EXPECT_EQ(CheckAnalysisVisitor::SinceVersionString(V{0, 5}), u"");
    EXPECT_EQ(CheckAnalysisVisitor::SinceVersionString(V{8, 1, 3}), u"8.1");
    EXPECT_EQ(CheckAnalysisVisitor::RemovedVersionString(std::nullopt), u"");
    // A zero minor part is dropped when it comes last, but kept when a third part follows, as the
    // next line shows with "7.0.0".
    EXPECT_EQ(CheckAnalysisVisitor::RemovedVersionString(V{7, 0}), u"7");
    EXPECT_EQ(CheckAnalysisVisitor::RemovedVersionString(V{7, 0, 0}), u"7.0.0");
    EXPECT_EQ(CheckAnalysisVisitor::RemovedVersionString(V{7, 4}), u"7.4");
    EXPECT_EQ(CheckAnalysisVisitor::ParseVersionId(80100), (V{8, 1}));
    // 70433 splits into 7 and 0433, and the hundreds of the rest give 4. The last two digits, 33,
    // are discarded.
    EXPECT_EQ(CheckAnalysisVisitor::ParseVersionId(70433), (V{7, 4}));
}

} // namespace
} // namespace quorvale::php::controlflow::analysis

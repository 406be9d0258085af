// Programs run by PHP before and after one code action: both print the same,
// warnings and uncaught exceptions included.
#include "refactoring/codeactions/CodeActionsTestSupport.h"

#include "../../OracleAvailability.h"
#include "../../PhpWasm.h"
#include "../../ScriptOutput.h"
#include "../RefactoringTestSupport.h"

#include "refactoring/codeactions/CodeActionsResolver.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

// One program and the action applied to it. The program must print something, since two empty
// outputs would agree without proving anything.
struct Fixture {
    const char* Name;
    /// After "<?php\n"; the marks select the element.
    const char16_t* Program;
    // Compared exactly with the id of the offered actions. An id that none of them has leaves the
    // fixture not offered, which fails the test.
    const char16_t* ActionId;
};

// Names declared by one fixture are unique across the list: all run in one process.
constexpr Fixture Fixtures[] = {
    {"short array", u"$x = ‸array(1, 'a' => 2, 3); var_dump($x);", u"ShortArraySyntax"},
    {"short list", u"‸list($a, , $b) = [1, 2, 3]; var_dump($a, $b);", u"ShortArraySyntax"},
    {"callable", u"function qv_dbl($x) { return $x * 2; } $f = ‸fn($x) => qv_dbl($x); var_dump(array_map($f, [1, 2]));",
     u"ReplaceWithCallableSyntax"},
    {"callable over an outer receiver",
     u"class QvRepo { function find($x) { return \"found $x\"; } } $repo = new QvRepo; $f = ‸fn($x) => $repo->find($x); "
     u"$repo = null; var_dump($f(3));",
     u"ReplaceWithCallableSyntax"},
    {"class string of a keyword name", u"namespace App; var_dump(‸'App\\List' === 'App\\List');",
     u"ReplaceWithClassPseudoConst"},
    {"string cast of a float", u"$n = 0.1 + 0.2; var_dump(\"$n‸\");", u"ToStringCast"},
    {"string cast of null", u"$n = null; var_dump(\"$n‸\");", u"ToStringCast"},
    {"string cast indexed", u"$n = 'abc'; var_dump(\"$n‸\"[1]);", u"ToStringCast"},
    {"class string", u"namespace App\\Models; class QvUser {} var_dump(‸'App\\Models\\QvUser');",
     u"ReplaceWithClassPseudoConst"},
    {"compound on an item", u"$a = [0, 0]; $i = 1; ‸$a[$i] = $a[$i] + 5; var_dump($a);",
     u"SimplifyWithCompoundAssign"},
    {"compound concat", u"$s = 'a'; ‸$s = $s . 1.5; var_dump($s);", u"SimplifyWithCompoundAssign"},
    {"compound coalesce of null", u"$n = null; ‸$n = $n ?? false; var_dump($n);", u"SimplifyWithCompoundAssign"},
    {"compound on null", u"$n = null; ‸$n = $n - 1; var_dump($n);", u"SimplifyWithCompoundAssign"},
    {"increment of a float", u"$x = 1.5; ‸$x = $x + 1; var_dump($x);", u"SimplifyWithIncDec"},
    {"decrement as a value", u"$i = 3; var_dump(‸$i = $i - 1); var_dump($i);", u"SimplifyWithIncDec"},
    {"short ternary of zero", u"$x = 0; var_dump(‸$x ? $x : 'e');", u"SimplifyWithShortTernaryOperator"},
    {"null-safe property of null", u"$o = null; var_dump(‸$o !== null ? $o->p : null);", u"SimplifyWithNullSafe"},
    {"null-safe method", u"class QvBox { function get() { return 7; } } $o = new QvBox; var_dump(‸$o ? $o->get() : null);",
     u"SimplifyWithNullSafe"},
    {"coalesce of a null item", u"$a = ['k' => null]; var_dump(‸isset($a['k']) ? $a['k'] : 'd');",
     u"SimplifyWithNullCoalescingOperator"},
    {"coalesce of a false item", u"$a = ['k' => false]; var_dump(‸isset($a['k']) ? $a['k'] : 'd');",
     u"SimplifyWithNullCoalescingOperator"},
    {"and chain of null", u"$a = null; if (‸$a && $a->b) { echo 'y'; } else { echo 'n'; }", u"SimplifyWithNullSafe"},
    {"and chain of an object", u"$a = new stdClass; $a->b = new stdClass; $a->b->c = 0; var_dump(!(‸$a && $a->b && $a->b->c));",
     u"SimplifyWithNullSafe"},
    {"interpolation before an arrow", u"$b = 'B'; var_dump(‸$b . '->y');", u"ToStringInterpolation"},
    {"interpolation after a brace", u"$b = 'B'; $arr = [2 => 'two']; var_dump(‸'{' . $b . '}{' . $arr[2] . '}');",
     u"ToStringInterpolation"},
    {"interpolation of non-ASCII", u"$a = 'A'; var_dump(‸$a . '€' . $a . 'é');", u"ToStringInterpolation"},
    {"interpolation of numbers", u"$a = 1; var_dump(‸1e100 . ' ' . 123456789012345678.0 . ' ' . 0.30000000000000004 . ' ' . true . false . null . $a . 7);",
     u"ToStringInterpolation"},
    {"interpolation of escapes", u"$x = 'X'; var_dump(‸'He said \"hi\" $5 \\\\ ' . $x . \"\\t\\n\" . $x . '_');",
     u"ToStringInterpolation"},
    {"is_null of a coalesce", u"$a = null; $b = 0; var_dump(‸is_null($a ?? $b));", u"ReplaceWithStrictNullEqual"},
    {"is_null under +", u"$a = null; var_dump(1 + ‸is_null($a));", u"ReplaceWithStrictNullEqual"},
    {"is_null under .", u"$a = null; var_dump(‸is_null($a) . 'x');", u"ReplaceWithStrictNullEqual"},
    {"negated is_null", u"$a = false; var_dump(!‸is_null($a));", u"ReplaceWithStrictNullEqual"},
    {"array_merge of integer keys", u"var_dump(‸array_merge([5 => 'a'], [5 => 'b'], ['k' => 1], ['k' => 2]));",
     u"ReplaceWithSpread"},
    {"array_merge of variables", u"$x = [3 => 'c', 'k' => 'v']; $y = ['k' => 'w']; var_dump(‸array_merge($x, [1, 2], [], $y));",
     u"ReplaceWithSpread"},
    {"define", u"‸define('QV_FIXTURE_A', 1.5); var_dump(QV_FIXTURE_A);", u"ReplaceWithConst"},
    {"define of a constant", u"‸define('QV_FIXTURE_B', PHP_INT_MAX); var_dump(QV_FIXTURE_B);", u"ReplaceWithConst"},
};

// The two programs to compare. `After` stays empty as long as `Offered` is false.
struct Prepared {
    std::u16string Before;
    std::u16string After;
    bool Offered = false;
};

// Turns a fixture into its program before and after the action. The project is new for each
// fixture, so declarations of one program cannot influence the actions offered in another.
Prepared Prepare(const Fixture& fixture) {
    Prepared prepared;
    // The marks are removed first, and their positions count from the start of the fixture's text,
    // without the opening tag added below.
    MarkedCode marked = RemoveMarks(fixture.Program);
    prepared.Before = u"<?php\n" + marked.Code;
    auto project = refactoring::testing::TestProject::Create();
    auto file = project->Add(u"/test/fixture.php", prepared.Before);
    CodeActionList actions;
    // Length of the `<?php` line put in front, five characters and the line feed; it has to change
    // together with that prefix. In the "short array" fixture the mark stands at 5, so the action
    // is requested at 11.
    const int32_t shift = 6;
    // Works on the tree of the file just added. Project and file stay in scope until the action
    // has been applied, because the actions were computed from them.
    CodeActionsResolver::GetCodeActions(&actions, project.get(), const_cast<syntax::ast::GlobalCode*>(&file->Root()),
                                        syntax::Span::FromBounds(marked.Start + shift, marked.End + shift));
    // Several actions may be offered at one place. The first with the wanted id is applied and the
    // others are ignored.
    for (const auto& action : actions)
        if (action->Info().Id == std::u16string(fixture.ActionId)) {
            prepared.After = ApplyAction(*action, prepared.Before);
            prepared.Offered = true;
            break;
        }
    return prepared;
}

/// Runs every program of the list in one interpreter process: "php" or
/// PHP 8.3 through @php-wasm/cli.
std::map<std::size_t, std::string> RunAll(const std::string& interpreter, const std::filesystem::path& list,
                                          const std::vector<std::string>& files) {
    // The script path is built from the source directory, so the test does not depend on the
    // directory it is started in. The result is keyed by the position of a program in `files`.
    return quorvale::testing::RunProgramList(
        interpreter, std::filesystem::path(QV_SOURCE_DIR) / "tools/oracles/run_programs.php", list, files);
}

/// Writes, runs and compares the fixtures under one interpreter.
void CompareFixtures(std::span<const Fixture> fixtures, const std::string& interpreter, const char* tag) {
    // The tag and the process id keep the directories of different tests and of test processes
    // running side by side apart.
    const auto dir = std::filesystem::temp_directory_path() / ("qv-actions-" + std::string(tag) + "-" +
                                                               std::to_string(::getpid()));
    // Output streams do not create directories, so this has to come before the first file is
    // written.
    std::filesystem::create_directories(dir);
    std::vector<std::string> before, after;
    std::vector<Prepared> prepared;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        prepared.push_back(Prepare(fixtures[i]));
        // An expectation and not an assertion: a fixture that was not offered still writes its
        // empty file, so index `i` means the same fixture in both lists.
        EXPECT_TRUE(prepared.back().Offered) << fixtures[i].Name;
        const auto b = dir / ("before" + std::to_string(i) + ".php");
        const auto a = dir / ("after" + std::to_string(i) + ".php");
        // The stream is a temporary and closes at the end of the statement, so the program is
        // completely on disk before the interpreter starts.
        std::ofstream(b) << text::Utf16ToUtf8(prepared.back().Before);
        std::ofstream(a) << text::Utf16ToUtf8(prepared.back().After);
        before.push_back(b.string());
        after.push_back(a.string());
    }
    // Before and after run in two separate processes. Both declare the same functions, classes and
    // constants, and PHP stops with a fatal error when a function or class is declared twice.
    const auto outputsBefore = RunAll(interpreter, dir / "before.list", before);
    const auto outputsAfter = RunAll(interpreter, dir / "after.list", after);
    // Removed before the assertions below, which leave the function when they fail and would
    // otherwise keep the directory behind.
    std::filesystem::remove_all(dir);
    // If the interpreter ends early, outputs are missing. Stopping here gives a clear failure
    // before the loop looks up an index that does not exist.
    ASSERT_EQ(outputsBefore.size(), fixtures.size());
    ASSERT_EQ(outputsAfter.size(), fixtures.size());
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        // An action that changed nothing would pass the output comparison trivially.
        EXPECT_NE(prepared[i].Before, prepared[i].After) << fixtures[i].Name;
        // Outputs arrive in quotes, so a program that printed nothing appears as a pair of quotes.
        EXPECT_NE(outputsBefore.at(i), "\"\"") << fixtures[i].Name;
        EXPECT_EQ(outputsBefore.at(i), outputsAfter.at(i))
            << fixtures[i].Name << "\nafter: " << text::Utf16ToUtf8(prepared[i].After);
        // Equal outputs are not enough if neither program parses. Other uncaught errors are
        // allowed, as long as both programs end in the same one.
        EXPECT_EQ(outputsAfter.at(i).find("[uncaught] ParseError"), std::string::npos) << fixtures[i].Name;
    }
}

// json_validate exists from 8.3 on.
constexpr Fixture Fixtures83[] = {
    {"json_validate of invalid text",
     u"function qv_check($s) { try { ‸json_decode($s, true, 512, JSON_THROW_ON_ERROR); } catch (JsonException $e) { "
     u"return false; } return true; } var_dump(qv_check('{bad'), qv_check('[1]'));",
     u"ReplaceWithJsonValidate"},
    {"json_validate with depth",
     u"namespace App; function qv_deep($s) { try { ‸json_decode($s, false, 2, JSON_THROW_ON_ERROR); } catch "
     u"(\\Exception) { echo 'bad '; } } qv_deep('[[[1]]]'); qv_deep('[1]'); qv_deep('');",
     u"ReplaceWithJsonValidate"},
};

// The statement rewrites; names again unique across the list.
constexpr Fixture StatementFixtures[] = {
    {"closing tag that ends the statement", u"echo 'a', 1 ‸?>\n", u"RemoveRedundantClosingTag"},
    {"closing tag after a closure", u"echo 'x'; $qv_f = function () { return 'c'; } ‸?>\n",
     u"RemoveRedundantClosingTag"},
    {"arrow function keeps the return type", u"$f = ‸function ($x): int { return $x; }; var_dump($f('5'), $f(2.0));",
     u"ReplaceWithArrowFn"},
    {"arrow function keeps the reference",
     u"$f = ‸function &(array &$a) { return $a[0]; }; $arr = [1]; $r = &$f($arr); $r = 9; var_dump($arr);",
     u"ReplaceWithArrowFn"},
    {"arrow function with a captured variable",
     u"$k = 3; $f = ‸function ($x) use ($k) { return $x * $k; }; $k = 4; var_dump($f(2));", u"ReplaceWithArrowFn"},
    {"callable of a void function",
     u"function qv_say($s): void { echo $s; } $f = ‸function ($s) { qv_say($s); }; var_dump($f('x'));",
     u"ReplaceWithCallableSyntax"},
    {"callable of a returned call", u"$f = ‸function ($s) { return trim($s); }; var_dump($f('  y '));",
     u"ReplaceWithCallableSyntax"},
    {"callable over a captured receiver",
     u"class QvRepo2 { function find($x) { return \"found $x\"; } } $repo = new QvRepo2; $f = ‸function ($x) use "
     u"($repo) { return $repo->find($x); }; $repo = null; var_dump($f(3));",
     u"ReplaceWithCallableSyntax"},
    {"simple namespace", u"namespace QvNsA‸ {\n    function qv_ns() { return __FUNCTION__; }\n    var_dump(qv_ns());\n}\n",
     u"ReplaceWithSimpleNamespace"},
    {"simple namespace over string bodies",
     u"namespace QvNsB‸ {\n    $s = 'a\n      b';\n    $t = <<<EOT\n      c\n        d\n      EOT;\n    $u = <<<'EOT'\n  e\nEOT;\n"
     u"    var_dump($s, $t, $u);\n}\n",
     u"ReplaceWithSimpleNamespace"},
    {"switch of ints to match",
     u"function qv_m1(int $a) {\n    ‸switch ($a) { case 1: return 'one'; case 2: return 'two'; default: return 'other'; }\n}\n"
     u"var_dump(qv_m1(1), qv_m1(2), qv_m1(0), qv_m1('1'));",
     u"SwitchToMatch"},
    {"switch of strings to match",
     u"function qv_m2(string $a) {\n    ‸switch ($a) { case 'a': $r = 1; break; case 'b ': $r = 2; break; default: $r = 3; "
     u"break; }\n    return $r;\n}\nvar_dump(qv_m2('a'), qv_m2('b'), qv_m2('b '), qv_m2('0'));",
     u"SwitchToMatch"},
    {"switch of enum cases to match",
     u"enum QvSuit { case H; case S; }\nfunction qv_m3(QvSuit $s) {\n    ‸switch ($s) { case QvSuit::H: return 'h'; "
     u"default: return 'x'; }\n}\nvar_dump(qv_m3(QvSuit::H), qv_m3(QvSuit::S));",
     u"SwitchToMatch"},
    {"if/else to ?: with a short ternary",
     u"foreach ([[true, 0], [false, 0], [false, 7]] as [$a, $y]) { ‸if ($a) { $x = 1; } else { $x = $y ?: 5; } "
     u"var_dump($x); }",
     u"ReplaceWithConditionalExpression"},
    {"if chain with loose comparisons",
     u"function qv_k($k) { ‸if ($k == 1) { return 'a'; } elseif ($k == '2') { return 'b'; } elseif ($k == null) { "
     u"echo 'n'; } else { return 'c'; } return 'd'; }\nvar_dump(qv_k('1'), qv_k(2.0), qv_k(null), qv_k('1e0'), qv_k(0), "
     u"qv_k('x'));",
     u"ReplaceWithSwitch"},
    {"if chain with fall-through bodies",
     u"foreach ([1, 2, 3] as $v) { ‸if ($v == 1) { echo 'one'; } elseif ($v == 2) { echo 'two'; } else { echo 'many'; } "
     u"echo '.'; }",
     u"ReplaceWithSwitch"},
    {"if chain with continue",
     u"foreach ([1, 2, 3] as $v) { ‸if ($v == 2) { continue; } else { echo $v; } echo '.'; }", u"ReplaceWithSwitch"},
    {"if chain with break 2",
     u"foreach ([1, 2] as $a) { foreach ([1, 2, 3] as $b) { ‸if ($b == 3) { break 2; } elseif ($b == 1) { "
     u"foreach ([7] as $c) { break; } echo \"$a$b \"; } else { echo \"$a$b. \"; } } echo '|'; }",
     u"ReplaceWithSwitch"},
};

TEST(CodeActionsBehaviourOracleTest, ProgramsPrintTheSameBeforeAndAfter) {
    // Any output counts as an installed PHP; the number itself is not compared. Error output is
    // dropped, so a shell message about a missing command is not taken for an answer.
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null").empty())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    // A whole list shares one process, so the memory limit is lifted. The last argument only names
    // the temporary directory.
    CompareFixtures(Fixtures, "php -d memory_limit=-1", "82");
}

// In the depth fixture the limit is 2: `[[[1]]]` nests three deep and prints "bad ", `[1]` passes
// silently, and the empty string is invalid JSON and prints "bad " again. The rewritten call has
// to keep the depth to give the same text.
TEST(CodeActionsBehaviourOracleTest, JsonValidateUnderPhp83) {
    const std::string php83 = quorvale::testing::PhpWasmCommand("8.3");
    // An empty command means that this interpreter is not available. The local `php` is no
    // substitute, because its version is not checked and an older one has no `json_validate`.
    if (php83.empty())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli is not installed under tools/node");
    CompareFixtures(Fixtures83, php83, "83");
}

// A `switch` counts as a level for `break` and `continue`, which the if chains did not have. In
// "if chain with continue" the output is "1.3."; a plain `continue` moved into the switch would
// act on the switch and print "1..3.". Likewise an unchanged `break 2` would leave only the switch
// and the inner loop, and the "|" would appear. For `match`, which compares strictly, `qv_m1('1')`
// still gives 'one', because the int parameter converts the argument first.
TEST(CodeActionsBehaviourOracleTest, StatementRewritesPrintTheSameBeforeAndAfter) {
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null").empty())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    // A run of its own, so names need to be unique only within this list.
    CompareFixtures(StatementFixtures, "php -d memory_limit=-1", "82-statements");
}

// Constants with a type are PHP 8.3 syntax. An older parser would reject the rewritten program, so
// this fixture needs the same interpreter as the `json_validate` ones.
TEST(CodeActionsBehaviourOracleTest, TypedConstantsUnderPhp83) {
    // `var_dump` prints the type along with the value, here `float(-1.5)`, so a change of either
    // would be seen.
    static constexpr Fixture fixtures[] = {
        {"typed constants", u"class QvTyped { const ‸A = -1.5; const B = 'b'; } var_dump(QvTyped::A);", u"AddConstType"},
    };
    const std::string php83 = quorvale::testing::PhpWasmCommand("8.3");
    if (php83.empty())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli is not installed under tools/node");
    CompareFixtures(fixtures, php83, "83-statements");
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing

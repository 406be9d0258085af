// Programs run by PHP before and after an extraction, the placeholder
// replaced by a fresh name: both print the same, warnings included, and the
// extracted program passes `php -l`.
#include "../../OracleAvailability.h"
#include "../../ScriptOutput.h"
#include "../RefactoringTestSupport.h"
#include "CodeActionsTestSupport.h"

#include "refactoring/codeactions/extract/ExtractResolver.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

// Runs real PHP over small programs to show that an extraction does not change what they print.
// Prepare turns a fixture into two complete programs, the text as written and the text after the
// chosen action, with the placeholder replaced by a name of its own. The test writes both to a
// temporary directory, lints the second, runs the two lists through the same script and compares
// the outputs index by index. The order of the fixtures therefore ties names, files and outputs
// together. Each program has to print something, or equal outputs would show nothing.
struct Fixture {
    const char* Name;
    /// After "<?php\n"; the marks bound the selection.
    const char16_t* Program;
    /// The action applied: "ExtractFunction", "ExtractConstant" or "ExtractConstantAndReplace".
    const char16_t* ActionId = u"ExtractFunction";
};

// Names are unique across the list: all programs run in one process.
constexpr Fixture Fixtures[] = {
    {"compound assignments in a loop",
     u"function qv_e1() { $total = 10; $n = 0; foreach ([1, 2, 3] as $p) { ‸$total += $p; $n++;‸ } var_dump($total, "
     u"$n); } qv_e1();"},
    {"foreach variables read later",
     u"function qv_e2($list) { ‸foreach ($list as $k => $v) { echo $v, \"\\n\"; }‸ var_dump($k, $v); } "
     u"qv_e2(['a' => 1, 'b' => 2]);"},
    {"loop back edge to code before the selection", u"function qv_e3() { $n = 0; $i = 3; while ($i-- > 0) { echo $n, "
                                                    u"\"\\n\"; ‸$m = $i * 2; $n = $m + 1;‸ } } qv_e3();"},
    {"by-reference callees",
     u"function qv_e4() { $a = [3, 1, 2]; $s = 'x1y22'; ‸sort($a); preg_match('/\\d+/', $s, $m);‸ var_dump($a, $m); } "
     u"qv_e4();"},
    {"closure by reference and arrow function",
     u"function qv_e5() { $x = 1; $q = 10; ‸$f = function () use (&$x) { $x++; }; $f(); $g = fn($p) => $p + $q + $x; "
     u"$r = $g(5);‸ var_dump($x, $r); } qv_e5();"},
    {"nested closures",
     u"function qv_e5b($k) { ‸$outer = function ($a) use ($k) { $inner = fn($b) => $a * $b + $k; return $inner(2); }; "
     u"$w = $outer(3);‸ var_dump($w); } qv_e5b(1);"},
    {"generator with a return value",
     u"function qv_e6($n) { ‸yield $n; yield $n + 1; return $n * 2;‸ } $gen = qv_e6(3); foreach ($gen as $v) { "
     u"var_dump($v); } var_dump($gen->getReturn());"},
    {"instance method",
     u"class QvE7 { private $k = 2; function run($a) { ‸$b = $a * $this->k; $c = $b + 1;‸ return $c; } } "
     u"var_dump((new QvE7)->run(4));"},
    {"static method",
     u"class QvE8 { static function run($a) { ‸$b = $a * 3; echo $b, \"\\n\";‸ return $b; } } var_dump(QvE8::run(2));"},
    {"static closure in an instance method",
     u"class QvE8b { function run() { $f = static function ($a) { ‸$b = $a + 1; echo $b, \"\\n\";‸ }; $f(2); } } "
     u"(new QvE8b)->run();"},
    {"return on every path",
     u"function qv_e9($v) { ‸if ($v > 1) { return $v; } return 0;‸ } var_dump(qv_e9(5), qv_e9(0));"},
    {"a lone output written in a branch", u"function qv_e10($c) { $v = 5; ‸if ($c) { $v = 1; } echo \"x\\n\";‸ "
                                          u"var_dump($v); } qv_e10(false); qv_e10(true);"},
    {"items written", u"function qv_e11() { $arr = [1]; ‸$arr[] = 2; $arr['k'] = 3;‸ var_dump($arr); } qv_e11();"},
    {"expression", u"function qv_e12($a, $b) { return ‸$a * 2 + $b‸; } var_dump(qv_e12(3, 4));"},
    {"expression that yields",
     u"function qv_e12b() { $x = ‸(yield 1) + 1‸; var_dump($x); } $g = qv_e12b(); $g->current(); $g->send(5);"},
    {"top-level loop", u"$s = 0; foreach ([1, 2] as $i) { ‸$s += $i; echo $s, \"\\n\";‸ } var_dump($s);"},
    {"heredoc in the body",
     u"function qv_e14($a) {\n    ‸$t = <<<EOT\n      x $a\n    EOT;\n    echo $t, \"\\n\";‸\n}\nqv_e14(1);"},
    {"destructuring",
     u"function qv_e15() { ‸[$a, [$b, $c]] = [1, [2, 3]]; $d = $a + $b;‸ var_dump($c, $d); } qv_e15();"},
    {"class constant", u"class QvE16 {\n\tfunction f() { return ‸'abc'‸ . 'abc'; }\n}\nvar_dump((new QvE16)->f());",
     u"ExtractConstant"},
    {"class constant replaced everywhere",
     u"class QvE17 {\n    function f() { return ‸'abc'‸ . 'abc'; }\n}\nvar_dump((new QvE17)->f());",
     u"ExtractConstantAndReplace"},
    {"constant in a namespace", u"namespace QvE18;\nfunction f() { return ‸42‸ + 42; }\nvar_dump(f());",
     u"ExtractConstantAndReplace"},
    {"constant in a braced namespace",
     u"namespace QvE19 {\n    function f() { return ‸[1, 2]‸; }\n    var_dump(f());\n}", u"ExtractConstant"},
    {"inline HTML inside the moved code keeps its blanks",
     u"function qv_e20($x) {\n    ‸echo $x; ?>\n  <b>x</b>\n    <?php echo $x + 1;‸\n}\nqv_e20(1);"},
    {"an if of the colon form with its endif",
     u"function qv_e21($c) {\n    ‸if ($c):\n        echo 1;\n    else:\n        echo 2;\n    endif;‸\n    echo 3, "
     u"\"\\n\";\n}\nqv_e21(true);\nqv_e21(false);"},
};

// The two programs made from one fixture.
struct Prepared {
    // The program without its marks, opening tag included.
    std::u16string Before;
    // The program after the extraction. It stays empty when the wanted action is not among those
    // offered.
    std::u16string After;
    // Tells a missing action apart from one that was applied, so that the test can report it under
    // the fixture's name.
    bool Offered = false;
};

// Asks the resolver for all actions at the selection and applies only the one the fixture names.
// The index goes into the new name, as functions and constants of all the programs end up in one
// process and a second `qv_extracted` would clash with the first.
Prepared Prepare(const Fixture& fixture, std::size_t index) {
    Prepared prepared;
    MarkedCode marked = RemoveMarks(fixture.Program);
    prepared.Before = u"<?php\n" + marked.Code;
    auto project = refactoring::testing::TestProject::Create();
    auto file = project->Add(u"/test/fixture.php", prepared.Before);
    CodeActionList actions;
    // The marks were measured in the bare program, while the parsed text starts with "<?php\n".
    // That is six characters, so both bounds move by 6: a selection from 10 to 20 becomes 16 to
    // 26.
    extract::ExtractResolver::AddCodeActions(actions, project.get(),
                                             const_cast<syntax::ast::GlobalCode*>(&file->Root()),
                                             syntax::Span::FromBounds(marked.Start + 6, marked.End + 6));
    for (const auto& action : actions) {
        // A literal gets two constant actions, so the identifier has to decide, not the position
        // in the list.
        if (action->Info().Id != std::u16string(fixture.ActionId))
            continue;
        std::u16string after = ApplyAction(*action, prepared.Before);
        const auto* named = dynamic_cast<const ICodeActionWithPlaceholder*>(action.get());
        const std::u16string fresh = u"qv_extracted_" + text::Utf8ToUtf16(std::to_string(index));
        // Replaces the declaration and each use. The search starts from the beginning every time,
        // which ends because the fresh name does not contain the placeholder. An action without a
        // placeholder leaves `named` null and the text as it is.
        for (std::size_t at; named && (at = after.find(named->Placeholder())) != std::u16string::npos;)
            after.replace(at, named->Placeholder().size(), fresh);
        prepared.After = std::move(after);
        prepared.Offered = true;
        break;
    }
    return prepared;
}

TEST(ExtractBehaviourOracleTest, ProgramsPrintTheSameAfterExtraction) {
    // The behaviour to compare with comes from PHP itself, and the version line has to name PHP 8.
    if (quorvale::testing::ReadCommandOutput("php -v 2>/dev/null").find("PHP 8") == std::string::npos)
        QV_ORACLE_UNAVAILABLE("php is not installed");
    // The process id keeps two test runs on one machine out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("qv-extract-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> before, after;
    std::vector<Prepared> prepared;
    const std::size_t count = std::size(Fixtures);
    for (std::size_t i = 0; i < count; ++i) {
        prepared.push_back(Prepare(Fixtures[i], i));
        // Not fatal: the loop goes on, so the lists keep one entry per fixture and the indexes
        // below stay aligned.
        EXPECT_TRUE(prepared.back().Offered) << Fixtures[i].Name;
        const auto b = dir / ("before" + std::to_string(i) + ".php");
        const auto a = dir / ("after" + std::to_string(i) + ".php");
        // The stream is a temporary, closed at the end of its statement. The file is thus complete
        // on disk before `php -l` reads it a few lines further down.
        std::ofstream(b) << text::Utf16ToUtf8(prepared.back().Before);
        std::ofstream(a) << text::Utf16ToUtf8(prepared.back().After);
        before.push_back(b.string());
        after.push_back(a.string());
        // Error output is merged in, so that PHP's complaint appears in the failure message next
        // to the extracted program.
        const std::string lint = quorvale::testing::ReadCommandOutput("php -l '" + a.string() + "' 2>&1");
        EXPECT_NE(lint.find("No syntax errors"), std::string::npos) << Fixtures[i].Name << "\n"
                                                                    << lint << "\n"
                                                                    << text::Utf16ToUtf8(prepared.back().After);
    }
    const auto script = std::filesystem::path(QV_SOURCE_DIR) / "tools/oracles/run_programs.php";
    // Both lists go through the same script in the same order, so the programs, the changed name
    // aside, run under equal conditions.
    const auto outputsBefore = quorvale::testing::RunProgramList("php", script, dir / "before.list", before);
    const auto outputsAfter = quorvale::testing::RunProgramList("php", script, dir / "after.list", after);
    // Comes before the fatal assertions, which leave the test at once and would otherwise leave
    // the directory behind.
    std::filesystem::remove_all(dir);
    // Fatal, because a shorter list would make the `at` calls below throw, and outputs could no
    // longer be matched to fixtures.
    ASSERT_EQ(outputsBefore.size(), count);
    ASSERT_EQ(outputsAfter.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        // Two programs that both print nothing would compare equal, so an output that is only an
        // empty pair of quotes counts as a failure.
        EXPECT_NE(outputsBefore.at(i), "\"\"") << Fixtures[i].Name;
        EXPECT_EQ(outputsBefore.at(i), outputsAfter.at(i))
            << Fixtures[i].Name << "\nafter: " << text::Utf16ToUtf8(prepared[i].After);
    }
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing

// The diagnostics on variables, `$this`, `$GLOBALS`, assignments, arrays,
// iteration, echo, operators, exceptions and parentheses, as golden lines.
#include "CheckTestSupport.h"
#include "DeclarationOracleSupport.h"
#include "IntrinsicFlowSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis {
namespace {

using testing::CheckCode;
using testing::WithCodes;
using Lines = std::vector<std::string>;

/// The diagnostics of `code` in a project whose PHP is `version`.
Lines CheckCodeAt(std::u16string_view version, std::u16string code, int32_t flags = 43) {
    auto project = testing::LibraryFlowProject::Create();
    testing::SetPhpVersion(*project, version);
    if (!project->Add(u"/test/check.php", code) || project->Units().empty())
        return {"does not parse"};
    return testing::Describe(testing::CheckUnit(project->Units().back(), project->Tables(), flags), code);
}

struct Row {
    const char* Name;
    std::u16string Code;
    Lines Expected;
    std::u16string Path = u"/test/check.php";
    int32_t Flags = 43;
};

void ExpectRows(const std::vector<Row>& rows, const std::vector<std::string>& codes) {
    for (const Row& row : rows)
        EXPECT_EQ(WithCodes(CheckCode(row.Code, row.Flags, row.Path), codes), row.Expected) << row.Name;
}

TEST(CheckVariablesTest, Dump) {
    for (const char16_t* code : {
             u"<?php class C { static function s() { return $this; } function m() { return $this; } }",
             u"<?php function f() { return $this; }",
             u"<?php $f = static function () { return $this; }; $g = function () { return $this; };",
             u"<?php echo $this->x;",
             u"<?php function f() { echo $undefined; if (isset($undefined2)) {} g($undefined3); }",
             u"<?php function f() { $a = 1; $a = $a; $a += $a; }",
             u"<?php function v(): void {} function f() { $x = v(); return $x; }",
             u"<?php class S { function __toString() { return ''; } } function f() { echo []; echo 5; echo null; echo new S; }",
             u"<?php function f() { $arr = [1]; return $arr[[1]]; }",
             u"<?php function f(SplObjectStorage $s, ArrayAccess $a) { return [$s[1], $a[[1]]]; }",
             u"<?php function f() { $items = [1]; foreach ($items as $items) {} }",
             u"<?php declare(strict_types=1); function f() { return \"a\" + \"b\"; }",
             u"<?php function f() { return \"a\" + \"b\"; }",
             u"<?php class NotAnException {} function f() { throw new NotAnException(); }",
             u"<?php function f() { throw new Unknown(); }",
             u"<?php function f() { try {} catch (Unknown $e) {} }",
             u"<?php class NotE {} function f() { try {} catch (NotE $e) {} }",
             u"<?php function f() { return ((1 + 2)); }",
             u"<?php function f() { $GLOBALS = []; unset($GLOBALS); $x = &$GLOBALS; global $GLOBALS; return $GLOBALS; }",
             u"<?php function f() { $a = []; return $a[]; }",
             u"<?php function f() { $k = 1.5; $a = []; return $a[[]] . $a[$k]; }",
             u"<?php function f() { $x = 5; return $x[0]; }",
             u"<?php function f() { $s = 'ab'; $n = null; return $s[0] . $n[0]; }",
             u"<?php function f() { $x = 5; foreach ($x as $v) {} }",
             u"<?php function f() { $x = 5; return g(...$x); }",
             u"<?php function f() { return 'a' . []; }",
             u"<?php function f() { $x = 5; return [max(...$x), [...$x]]; }",
             u"<?php class Foo {} /** @var Foo $this */ echo $this->x;",
             u"<?php function f($p) { unset($p); return $p; }",
             u"<?php function f() { $k = null; $a = []; return $a[$k]; }",
             u"<?php function f() { $a = [1]; $b = &$a[]; g($a[]); }",
             u"<?php declare(strict_types=1); function f() { $a = 'x'; return [$a . true, 'a' . []]; }",
             u"<?php function f() { return 5 |> strlen(...); }",
             u"<?php function f() { return 'x' |> 5; }",
             u"<?php function f() { $c = function () use ($u) { return $u; }; }",
             u"<?php function f($c) { if ($c) { $x = 1; } echo $x; while ($c) { echo $y; $y = 1; } }",
         }) {
        const auto lines = CheckCode(code);
        std::string all;
        for (const auto& line : lines)
            all += "  " + line + "\n";
        std::cout << "----\n" << all;
    }
    for (const char16_t* code : {
             u"<?php function f() { $GLOBALS = []; unset($GLOBALS); $x = &$GLOBALS; global $GLOBALS; return $GLOBALS; }",
         }) {
        for (auto v : {u"8.0", u"8.1"}) {
            const auto lines = CheckCodeAt(v, code);
            std::string all;
            for (const auto& line : lines)
                all += "  " + line + "\n";
            std::cout << "---- " << (v[2] == u'0' ? "8.0" : "8.1") << "\n" << all;
        }
    }
    for (const char16_t* code : {u"<?php function f() { return ((1 + 2)); }"}) {
        const auto lines = CheckCode(code, 43 | 64);
        for (const auto& line : lines)
            std::cout << "  " << line << "\n";
    }
    for (const char16_t* path : {u"/test/view.html.php", u"/test/a.blade.php", u"/test/index.php", u"/test/x.inc"}) {
        const auto lines = CheckCode(u"<?php echo $this->x; if ($this instanceof A) {} echo $this . 'a';", 43, path);
        std::cout << "---- path\n";
        for (const auto& line : lines)
            std::cout << "  " << line << "\n";
    }
}

} // namespace
} // namespace quorvale::php::controlflow::analysis

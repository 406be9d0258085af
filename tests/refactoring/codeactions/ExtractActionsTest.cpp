// What the resolver offers for a selection and the code each offered
// extraction leaves, as exact texts.
#include "ExtractTestSupport.h"

#include "refactoring/codeactions/extract/ExtractCodeAction.h"
#include "refactoring/codeactions/extract/ExtractResolver.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

// Compares text with text: a PHP snippet with a marked selection goes in, and a description of
// what is offered, or of the refusal, comes out. Each test keeps its cases as a table of these
// rows, and RunExtractTable hands a row's code and version to DescribeExtract and compares the
// answer with the expected string. The tests cover new functions, new constants, selections that
// meet branches or PHP tags, and refusals. Rows share no state, so one can be added, moved or
// dropped without touching the others. A change to an action's title, a refusal's name or the
// layout of new code has to be repeated in the rows that spell it out.
struct ExtractRow {
    // Added to the failure message. The rows of a table share one assertion, so this text is what
    // tells them apart there.
    const char* Name;
    // PHP text with a ‸ at each end of the selection. It has no opening tag and is read as code
    // from its first character on, which is why the rows about HTML begin with `?>`.
    const char16_t* Code;
    // Either "refused: " and a reason, or "title => code" for each action, with a blank line
    // between two actions. As the string covers the whole answer, an action that appears or
    // disappears fails the row just as a wrong text does.
    const char* Expected;
    // The PHP version to assume, given only by the two trait rows, where "8.1" and "8.2" must lead
    // to different answers. Null passes no version on to DescribeExtract.
    const char16_t* Version = nullptr;
};

// Takes a span, so tables of any length pass through the same loop without a count or an end
// marker.
void RunExtractTable(std::span<const ExtractRow> rows) {
    // EXPECT rather than ASSERT: a row that differs is reported and the rows after it still run.
    for (const ExtractRow& row : rows)
        EXPECT_EQ(DescribeExtract(row.Code, row.Version), row.Expected) << row.Name;
}

// How values get back to the caller depends on what is read after the selection. With `$b = $a *
// 2; $c = $b + 1;` followed by `return $c;`, only $c is returned and $b stays local. Two such
// variables, $x and $y, become `&$x, &$y` and the call stands alone. A single one written only in
// a branch is passed by reference as well: with `$v = 5; if ($c) { $v = 1; }`, a returned value
// would have nothing to give back for a false $c, while the reference leaves the 5 in place.
TEST(ExtractActionsTest, Functions) {
    // The call also depends on where the selection stands: `$this->` in an instance method,
    // `self::` in a static one, the bare name elsewhere. A selection that returns on every path
    // turns the call into `return ...`, one that yields into `yield from ...`, and one that does
    // both into `return yield from ...`, so that the generator's return value is not lost. In the
    // top-level loop $s is read and written, so it is parameter and result at once, and the
    // function goes before the `foreach`, as a declaration in the loop's body would be run again
    // on the second pass and PHP refuses to redeclare a function.
    static const ExtractRow rows[] = {
        {"expression of a return outside a class", u"function g($a, $b) {\n    return ‸$a + $b‸;\n}\n",
         "Extract function => function __new_func_name__($a, $b) {\n    return $a + $b;\n}\n\nfunction g($a, $b) {\n   "
         " return __new_func_name__($a, $b);\n}\n"},
        {"two statements in an instance method, doc comment kept below the new method",
         u"class A {\n    /** Doc. */\n    public function f($a) {\n        ‸$b = $a * 2;\n        $c = $b + 1;‸\n     "
         u"   return $c;\n    }\n}\n",
         "Extract function => class A {\n    private function __new_func_name__($a) {\n        $b = $a * 2;\n        "
         "$c = $b + 1;\n        return $c;\n    }\n\n    /** Doc. */\n    public function f($a) {\n        $c = "
         "$this->__new_func_name__($a);\n        return $c;\n    }\n}\n"},
        {"static method",
         u"class A {\n    static function f($a) {\n        ‸$b = $a * 2;\n        echo $b;‸\n    }\n}\n",
         "Extract function => class A {\n    private static function __new_func_name__($a) {\n        $b = $a * 2;\n   "
         "     echo $b;\n    }\n\n    static function f($a) {\n        self::__new_func_name__($a);\n    }\n}\n"},
        {"two outputs become reference parameters",
         u"function f() {\n    ‸$x = 1;\n    $y = 2;‸\n    echo $x + $y;\n}\n",
         "Extract function => function __new_func_name__(&$x, &$y) {\n    $x = 1;\n    $y = 2;\n}\n\nfunction f() {\n  "
         "  __new_func_name__($x, $y);\n    echo $x + $y;\n}\n"},
        {"an argument of a built-in that takes it by value stays a plain parameter",
         u"function f($s) {\n    ‸$n = strlen($s);\n    echo $n;‸\n    echo $s;\n}\n",
         "Extract function => function __new_func_name__($s) {\n    $n = strlen($s);\n    echo $n;\n}\n\nfunction "
         "f($s) {\n    __new_func_name__($s);\n    echo $s;\n}\n"},
        {"statements that return on every path",
         u"function f($v) {\n    ‸if ($v) {\n        return $v;\n    }\n    return 0;‸\n}\n",
         "Extract function => function __new_func_name__($v) {\n    if ($v) {\n        return $v;\n    }\n    return "
         "0;\n}\n\nfunction f($v) {\n    return __new_func_name__($v);\n}\n"},
        {"statements that yield", u"function g($n) {\n    ‸yield $n;\n    yield $n + 1;‸\n}\n",
         "Extract function => function __new_func_name__($n) {\n    yield $n;\n    yield $n + 1;\n}\n\nfunction g($n) "
         "{\n    yield from __new_func_name__($n);\n}\n"},
        {"yield with return: the returned value is kept", u"function g($n) {\n    ‸yield $n;\n    return $n * 2;‸\n}\n",
         "Extract function => function __new_func_name__($n) {\n    yield $n;\n    return $n * 2;\n}\n\nfunction g($n) "
         "{\n    return yield from __new_func_name__($n);\n}\n"},
        {"trailing break stays in place",
         u"function f($k) {\n    switch ($k) {\n        case 1:\n            ‸$a = $k + 1;\n            echo $a;\n     "
         u"       break;‸\n    }\n}\n",
         "Extract function => function __new_func_name__($k) {\n    $a = $k + 1;\n    echo $a;\n}\n\nfunction f($k) "
         "{\n    switch ($k) {\n        case 1:\n            __new_func_name__($k);\n            break;\n    }\n}\n"},
        {"attribute moves with its method",
         u"class C {\n    #[Route('/x')]\n    public function index($q) {\n        ‸echo $q;\n        echo 1;‸\n    "
         u"}\n}\n",
         "Extract function => class C {\n    private function __new_func_name__($q) {\n        echo $q;\n        echo "
         "1;\n    }\n\n    #[Route('/x')]\n    public function index($q) {\n        $this->__new_func_name__($q);\n    "
         "}\n}\n"},
        {"top-level code inside a loop: the function goes before the loop",
         u"$s = 0;\nforeach ([1, 2] as $i) {\n    ‸$s += $i;\n    echo $s;‸\n}\necho $s;\n",
         "Extract function => $s = 0;\nfunction __new_func_name__($s, $i) {\n    $s += $i;\n    echo $s;\n    return "
         "$s;\n}\n\nforeach ([1, 2] as $i) {\n    $s = __new_func_name__($s, $i);\n}\necho $s;\n"},
        {"a lone output written in a branch keeps the caller's value",
         u"function f($c) {\n    $v = 5;\n    ‸if ($c) {\n        $v = 1;\n    }\n    echo 0;‸\n    echo $v;\n}\n",
         "Extract function => function __new_func_name__($c, &$v) {\n    if ($c) {\n        $v = 1;\n    }\n    echo "
         "0;\n}\n\nfunction f($c) {\n    $v = 5;\n    __new_func_name__($c, $v);\n    echo $v;\n}\n"},
        {"heredoc body lines keep their text", u"function f($a) {\n    ‸$t = <<<EOT\n  x $a\n EOT;\n    echo $t;‸\n}\n",
         "Extract function => function __new_func_name__($a) {\n    $t = <<<EOT\n  x $a\n EOT;\n    echo "
         "$t;\n}\n\nfunction f($a) {\n    __new_func_name__($a);\n}\n"},
        {"the empty array is a function", u"$x = ‸[]‸;\n",
         "Extract function => function __new_func_name__() {\n    return [];\n}\n\n$x = __new_func_name__();\n"},
        {"a nested array is a function", u"$x = ['b' => ‸[2, 3]‸];\n",
         "Extract function => function __new_func_name__() {\n    return [2, 3];\n}\n\n$x = ['b' => "
         "__new_func_name__()];\n"},
        {"arrays that are not constant", u"$v = 1;\n$x = ‸['a' => $v]‸;\n",
         "Extract function => $v = 1;\nfunction __new_func_name__($v) {\n    return ['a' => $v];\n}\n\n$x = "
         "__new_func_name__($v);\n"},
    };
    // Blanks and line breaks count in the comparison. In the heredoc row the line `  x $a` and the
    // closing ` EOT;` must keep their own indentation while the lines around them are set anew,
    // because blanks in a heredoc belong to the string and those before the closing mark decide
    // how many are stripped from it.
    RunExtractTable(rows);
}

// A constant is offered twice, once for the selected literal alone and once for its equals too, so
// each accepted row spells out two results, even where both are the same. Inside a class the
// constant becomes the first member and is read through `self::`. Elsewhere a `const` statement
// goes before the outermost statement around the selection, within the namespace if there is one,
// and is read by its bare name.
TEST(ExtractActionsTest, Constants) {
    // In the replace-all row, `echo 7; if (true) { echo 7 + 7; } echo 7;` holds four equal
    // literals. The constant is put before the `if`, so the first action changes one of them and
    // the second changes three. The leading `echo 7;` must keep its literal, since a `const`
    // statement takes effect only when it is run and the name would still be undefined there.
    static const ExtractRow rows[] = {
        {"string in global code", u"echo 1;\necho ‸\"abc\"‸;\n",
         "Extract constant => echo 1;\n\nconst __new_const_name__ = \"abc\";\necho __new_const_name__;\n\nExtract "
         "constant and replace => echo 1;\n\nconst __new_const_name__ = \"abc\";\necho __new_const_name__;\n"},
        {"assignment narrows to the value", u"‸$x = 5;‸\n",
         "Extract constant => \nconst __new_const_name__ = 5;\n$x = __new_const_name__;\n\nExtract constant and "
         "replace => \nconst __new_const_name__ = 5;\n$x = __new_const_name__;\n"},
        {"constant array", u"$x = ‸['a' => 1, 'b' => [2, 3]]‸;\n",
         "Extract constant => \nconst __new_const_name__ = ['a' => 1, 'b' => [2, 3]];\n$x = "
         "__new_const_name__;\n\nExtract constant and replace => \nconst __new_const_name__ = ['a' => 1, 'b' => [2, "
         "3]];\n$x = __new_const_name__;\n"},
        {"class constant indented with a tab", u"\tclass A {\n\t\tfunction f() { return ‸42‸; }\n\t}\n",
         "Extract constant => \tclass A {\n\t\tconst __new_const_name__ = 42;\n\n\t\tfunction f() { return "
         "self::__new_const_name__; }\n\t}\n\nExtract constant and replace => \tclass A {\n\t\tconst "
         "__new_const_name__ = 42;\n\n\t\tfunction f() { return self::__new_const_name__; }\n\t}\n"},
        {"class constant with spaces", u"class A {\n    function f() { return ‸'x'‸ . 'x'; }\n}\n",
         "Extract constant => class A {\n    const __new_const_name__ = 'x';\n\n    function f() { return "
         "self::__new_const_name__ . 'x'; }\n}\n\nExtract constant and replace => class A {\n    const "
         "__new_const_name__ = 'x';\n\n    function f() { return self::__new_const_name__ . self::__new_const_name__; "
         "}\n}\n"},
        {"replace-all skips what precedes the insertion point",
         u"echo 7;\nif (true) {\n    echo ‸7‸ + 7;\n}\necho 7;\n",
         "Extract constant => echo 7;\n\nconst __new_const_name__ = 7;\nif (true) {\n    echo __new_const_name__ + "
         "7;\n}\necho 7;\n\nExtract constant and replace => echo 7;\n\nconst __new_const_name__ = 7;\nif (true) {\n    "
         "echo __new_const_name__ + __new_const_name__;\n}\necho __new_const_name__;\n"},
        {"inside a braced namespace", u"namespace N {\n    echo ‸1.5‸;\n}\n",
         "Extract constant => namespace N {\n    \n    const __new_const_name__ = 1.5;\necho "
         "__new_const_name__;\n}\n\nExtract constant and replace => namespace N {\n    \n    const __new_const_name__ "
         "= 1.5;\necho __new_const_name__;\n}\n"},
        {"inside a simple namespace", u"namespace N;\n\necho 2;\nfunction f() { return ‸'k'‸; }\n",
         "Extract constant => namespace N;\n\necho 2;\n\nconst __new_const_name__ = 'k';\nfunction f() { return "
         "__new_const_name__; }\n\nExtract constant and replace => namespace N;\n\necho 2;\n\nconst __new_const_name__ "
         "= 'k';\nfunction f() { return __new_const_name__; }\n"},
        {"replace-all leaves levels, declare values and string parts",
         u"declare(ticks=1);\nfunction f() {\n    for (;;) { for (;;) { echo ‸1‸; break 1; } }\n    echo \"1$x\";\n}\n",
         "Extract constant => declare(ticks=1);\n\nconst __new_const_name__ = 1;\nfunction f() {\n    for (;;) { for "
         "(;;) { echo __new_const_name__; break 1; } }\n    echo \"1$x\";\n}\n\nExtract constant and replace => "
         "declare(ticks=1);\n\nconst __new_const_name__ = 1;\nfunction f() {\n    for (;;) { for (;;) { echo "
         "__new_const_name__; break 1; } }\n    echo \"1$x\";\n}\n"},
        {"trait below 8.2 offers nothing", u"trait T {\n    function f() { return ‸3‸; }\n}\n", "refused: context",
         u"8.1"},
        {"trait at 8.2", u"trait T {\n    function f() { return ‸3‸; }\n}\n",
         "Extract constant => trait T {\n    const __new_const_name__ = 3;\n\n    function f() { return "
         "self::__new_const_name__; }\n}\n\nExtract constant and replace => trait T {\n    const __new_const_name__ = "
         "3;\n\n    function f() { return self::__new_const_name__; }\n}\n",
         u"8.2"},
    };
    // Equal digits are not always equal expressions. The 1 in `break 1` and in `declare(ticks=1)`
    // has to be a literal in PHP, and the one in "1$x" is text, so replace-all may touch none of
    // them. The trait rows hold the version rule: PHP allows constants in traits from 8.2 on, so
    // 8.1 is refused and 8.2 gets `self::`.
    RunExtractTable(rows);
}

// Selections that cut across branches, the colon form or the PHP tags: the
// new body must be PHP code, and so must the place of the call.
TEST(ExtractActionsTest, BranchesColonFormAndTags) {
    // A selection must hold whole statements of one list. `} else {` or an `echo` from each of two
    // branches would leave both the new body and the remaining code without matching braces, while
    // an `if` in the colon form may move as long as its `endif;` goes along. A selection whose
    // last statement is ended by `?>` instead of a semicolon is refused.
    static const ExtractRow rows[] = {
        {"the line of an else",
         u"function f($c) {\n    if ($c) {\n        echo 1;\n    ‸} else {‸\n        echo 2;\n    }\n}\n",
         "refused: not extractable"},
        {"statements of two branches", u"if ($c) {\n    ‸echo 1;\n} else {\n    echo 2;‸\n}\n",
         "refused: not extractable"},
        {"the else of the colon form", u"if ($c):\n    echo 1;\n‸else:‸\n    echo 2;\nendif;\n",
         "refused: not extractable"},
        {"an if of the colon form moves with its endif",
         u"function f($c) {\n    ‸if ($c):\n        echo 1;\n    else:\n        echo 2;\n    endif;‸\n    echo 3;\n}\n",
         "Extract function => function __new_func_name__($c) {\n    if ($c):\n        echo 1;\n    else:\n        echo "
         "2;\n    endif;\n}\n\nfunction f($c) {\n    __new_func_name__($c);\n    echo 3;\n}\n"},
        {"an endif the closing tag ends", u"‸if ($c):\n    echo 1;\nendif ?>‸\n<p></p>\n", "refused: not extractable"},
        {"the text outside the tags", u"?>\n<p>‸Hello‸</p>\n", "refused: context"},
        {"a line of code between HTML", u"?>\n<form>\n‸<?php f(1); ?>‸\n</form>\n",
         "Extract function => ?>\n<form>\n<?php function __new_func_name__() {\n          return f(1);\n      "
         "}\n\n      __new_func_name__(); ?>\n</form>\n"},
        {"a short echo", u"function f($x) { ?>\n<p>‸<?= $x ?>‸</p>\n<?php }\n", "refused: not extractable"},
        {"a statement the closing tag ends", u"‸echo 1;\necho 2 ?>‸\n<p></p>\n", "refused: not extractable"},
        {"HTML inside the moved code stays as it is",
         u"function f() {\n    ‸echo 1; ?>\n  <b>x</b>\n    <?php echo 2;‸\n}\n",
         "Extract function => function __new_func_name__() {\n    echo 1; ?>\n  <b>x</b>\n    <?php echo "
         "2;\n}\n\nfunction f() {\n    __new_func_name__();\n}\n"},
        {"an expression of a short echo: the function would be HTML", u"?>\n<p><?= ‸$x + 1‸ ?></p>\n",
         "refused: not extractable"},
        {"a literal of a short echo: the constant would be HTML", u"?>\n<p><?= ‸'abc'‸ ?></p>\n",
         "refused: not extractable"},
    };
    // For `<?php f(1); ?>` the function is written right after the opening tag, so its later lines
    // are indented by six columns, the width of "<?php ", and the body by four more. An expression
    // inside `<?= ... ?>` has no such place: a declaration put before that statement would land in
    // the HTML and be printed. Where HTML lies within the moved code, its leading blanks are
    // program output and stay as they are.
    RunExtractTable(rows);
}

// The reason is part of the expected text, so a selection refused on other grounds than before
// fails too. Code that depends on the routine it stands in, such as `$$n`, `compact`,
// `func_get_args`, `eval`, `include` or `__METHOD__`, gives "routine scope", as it would see the
// new function's variables or name instead. Function names are matched in any case, as PHP does.
TEST(ExtractActionsTest, NothingOffered) {
    // One row is accepted on purpose: a `require` inside a closure runs in the closure's own
    // scope, which moves along unchanged. It keeps the scope check from reaching into nested
    // functions.
    static const ExtractRow rows[] = {
        {"inside a global constant", u"const A = ‸1‸;\n", "refused: not extractable"},
        {"inside a class constant", u"class C { const A = ‸1‸; }\n", "refused: not extractable"},
        {"true", u"$x = ‸true‸;\n", "refused: context"},
        {"null", u"$x = ‸null‸;\n", "refused: context"},
        {"false in any case", u"$x = ‸FALSE‸;\n", "refused: context"},
        {"a whole case clause", u"switch ($k) {\n    ‸case 1:\n        echo 1;‸\n}\n", "refused: not extractable"},
        {"an empty statement", u"echo 1;\n‸;‸\n", "refused: not extractable"},
        {"break level", u"for (;;) { for (;;) { ‸break 2;‸ } }\n", "refused: not extractable"},
        {"break level literal", u"for (;;) { for (;;) { break ‸2‸; } }\n", "refused: context"},
        {"break leaving the selection", u"foreach ($l as $v) {\n    ‸if ($v) { break; }\n    echo $v;‸\n}\n",
         "refused: jump"},
        {"goto", u"function f() {\n    ‸goto a;\n    a: echo 1;‸\n}\n", "refused: jump"},
        {"return inside an if only",
         u"function f($v) {\n    ‸if ($v) { return $v; }\n    echo $v;‸\n    return 0;\n}\n",
         "refused: partial return"},
        {"bare return", u"function f($v) {\n    ‸echo $v;\n    return;‸\n}\n", "refused: partial return"},
        {"variable variables", u"function f($n) {\n    ‸$$n = 1;\n    echo $n;‸\n}\n", "refused: routine scope"},
        {"compact", u"function f($a) {\n    ‸$b = compact('a');\n    echo 1;‸\n}\n", "refused: routine scope"},
        {"func_get_args in any case", u"function f() {\n    ‸$b = FUNC_GET_ARGS();\n    echo 1;‸\n}\n",
         "refused: routine scope"},
        {"__FUNCTION__", u"function f() {\n    ‸echo __FUNCTION__;\n    echo 1;‸\n}\n", "refused: routine scope"},
        {"eval", u"function f() {\n    ‸eval('echo 1;');\n    echo 1;‸\n}\n", "refused: routine scope"},
        {"extract", u"function f($a) {\n    ‸extract($a);\n    echo 1;‸\n}\n", "refused: routine scope"},
        {"get_defined_vars", u"function f() {\n    ‸$v = get_defined_vars();\n    echo 1;‸\n}\n",
         "refused: routine scope"},
        {"__METHOD__", u"class C {\n    function m() {\n        ‸echo __METHOD__;\n        echo 1;‸\n    }\n}\n",
         "refused: routine scope"},
        {"require inside a closure of the selection is the closure's own",
         u"function f() {\n    ‸$g = function () { require 'x.php'; };\n    echo 1;‸\n}\n",
         "Extract function => function __new_func_name__() {\n    $g = function () { require 'x.php'; };\n    echo "
         "1;\n}\n\nfunction f() {\n    __new_func_name__();\n}\n"},
        {"include", u"function f() {\n    ‸include 'x.php';\n    echo 1;‸\n}\n", "refused: routine scope"},
        {"this outside a method", u"function f() {\n    ‸echo $this->a;\n    echo 1;‸\n}\n",
         "refused: this outside method"},
        {"a function declaration", u"‸function g() {}\necho 1;‸\n", "refused: not extractable"},
        {"a const statement, which a function body cannot hold", u"echo 1;\n‸const A = B::C;‸\n",
         "refused: not extractable"},
        {"__halt_compiler", u"‸echo 1;\n__halt_compiler();‸\n", "refused: not extractable"},
        {"the target of an assignment", u"‸$x‸ = 5;\n", "refused: context"},
        {"a property default", u"class C { public $p = ‸1 + 2‸; }\n", "refused: context"},
        {"the only part of an interpolated string", u"$x = 1;\necho \"‸$x‸\";\n", "refused: context"},
        {"the text of a heredoc", u"echo <<<EOT\n‸abc‸\nEOT;\n", "refused: context"},
        {"part of an interpolated string", u"$x = 1;\necho \"a ‸$x‸ b\";\n", "refused: not extractable"},
    };
    // Control flow has two reasons. A `break` whose loop lies outside the selection is a "jump",
    // and so is a `goto`, even with its label selected as well. With `if ($v) { return $v; } echo
    // $v;` the caller could not tell whether the call ended by that return or ran through, hence
    // "partial return", which a return without a value gives too.
    RunExtractTable(rows);
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing

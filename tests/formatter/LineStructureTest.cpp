// Where lines begin and end: braces and line breaks, format-off regions.
// Each case is the whole run over a small file with the chain as it stands.
#include "FormatCases.h"

#include <gtest/gtest.h>

namespace quorvale::testing::formatter {
namespace {

using namespace php::formatter;
using settings::KnownSettings;

// Covers where braces and the words after them go. With default settings a function or class brace
// gets its own line, while the brace of a closure or control block stays on the header, and else,
// catch and finally break away from the closing brace. Several cases come as a pair, one on
// defaults and one with the setting changed, so that both the default and the switch are pinned.
TEST(LineStructureTest, BracesElseCatchAndFinally) {
    // Each row gives a name, the PHP input, the settings changed from their defaults and the exact
    // output expected; empty braces mean plain defaults. The alternative-syntax else stays put
    // even with ElseOnNewLine off, because it follows a statement and has no closing brace to
    // join. In the string row the braces are part of an interpolated string, where a line break
    // would change the program's data instead of its layout.
    RunAll({
        {"function brace moves to its own line", u"<?php\nfunction f() {\n}\n", {}, u"<?php\nfunction f()\n{\n}\n"},
        {"function brace stays with the setting off",
         u"<?php\nfunction f()\n{\n}\n",
         {Set(KnownSettings::OpenBraceOnNewLineForFunctions, false)},
         u"<?php\nfunction f() {\n}\n"},
        {"a line comment ending the header already ends the line",
         u"<?php\nfunction f() // c\n{\n}\n",
         {},
         u"<?php\nfunction f() // c\n{\n}\n"},
        {"class brace", u"<?php\nclass A {\n}\n", {}, u"<?php\nclass A\n{\n}\n"},
        {"closure brace stays", u"<?php\n$f = function ()\n{\n};\n", {}, u"<?php\n$f = function () {\n};\n"},
        {"block brace gets no blank of its own", u"<?php\nif ($a)\n{\n}\n", {}, u"<?php\nif ($a) {\n}\n"},
        {"block brace on a new line",
         u"<?php\nif ($a) {\n}\n",
         {Set(KnownSettings::OpenBraceOnNewLineForBlocks, true)},
         u"<?php\nif ($a)\n{\n}\n"},
        {"else, catch and finally on new lines",
         u"<?php\nif ($a) {\n} else {\n}\ntry {\n} catch (E $e) {\n} finally {\n}\n",
         {},
         u"<?php\nif ($a) {\n}\nelse {\n}\ntry {\n}\ncatch (E $e) {\n}\nfinally {\n}\n"},
        {"else, catch and finally stay",
         u"<?php\nif ($a) {\n}\nelse {\n}\ntry {\n}\ncatch (E $e) {\n}\nfinally {\n}\n",
         {Set(KnownSettings::ElseOnNewLine, false), Set(KnownSettings::CatchOnNewLine, false),
          Set(KnownSettings::FinallyOnNewLine, false)},
         u"<?php\nif ($a) {\n} else {\n}\ntry {\n} catch (E $e) {\n} finally {\n}\n"},
        {"alternative-syntax else on its own line stays",
         u"<?php\nif ($a):\n    f();\nelse:\n    g();\nendif;\n",
         {Set(KnownSettings::ElseOnNewLine, false)},
         u"<?php\nif ($a):\n    f();\nelse:\n    g();\nendif;\n"},
        {"statements and the closing brace start their lines",
         u"<?php\nfunction f()\n{ return 1; }\n",
         {},
         u"<?php\nfunction f()\n{\n    return 1;\n}\n"},
        // The braces stay; the statement inside still starts its own line.
        {"KeepFunctionsOnOneLine keeps a one-line function's braces",
         u"<?php\nfunction f() { return 1; }\n",
         {Set(KnownSettings::KeepFunctionsOnOneLine, true)},
         u"<?php\nfunction f() {\n    return 1; }\n"},
        {"KeepFunctionsOnOneLine leaves a multi-line function to the rules",
         u"<?php\nfunction f() {\nreturn 1; }\n",
         {Set(KnownSettings::KeepFunctionsOnOneLine, true)},
         u"<?php\nfunction f()\n{\n    return 1;\n}\n"},
        {"braces inside a string stay", u"<?php\n$s = \"a{$b}c\";\n", {}, u"<?php\n$s = \"a{$b}c\";\n"},
        {"a namespace keyword starts its line",
         u"<?php namespace A; namespace B;\n",
         {},
         u"<?php\nnamespace A;\nnamespace B;\n"},
    });
}

// A brace moved to its own line makes the expression around it span lines, so
// its "}" breaks in the same run; a second run must find nothing to change.
TEST(LineStructureTest, AnonymousClassAndClosureBraces) {
    // The first anonymous-class setting row gives the two brace settings opposite values, so
    // reading the wrong one would leave the brace on the header. For f(new class {}); the results
    // differ by setting: defaults give { } with one space, moving the brace also breaks before the
    // closing one, giving "})" on a line of its own, and KeepClassesOnOneLine outranks the moved
    // brace and gives { } again. An empty method inside a one-line class still opens out, which
    // forces the class around it over several lines.
    RunAllTwice({
        {"an anonymous class keeps its brace by default",
         u"<?php\n$x = new class {\n};\n",
         {},
         u"<?php\n$x = new class {\n};\n"},
        {"the anonymous-class setting decides, not the one for types",
         u"<?php\n$x = new class { public $a; };\n",
         {Set(KnownSettings::OpenBraceOnNewLineForAnonymousClasses, true),
          Set(KnownSettings::OpenBraceOnNewLineForTypes, false)},
         u"<?php\n$x = new class\n{\n    public $a;\n};\n"},
        {"an empty one-line anonymous class", u"<?php\nf(new class {});\n", {}, u"<?php\nf(new class { });\n"},
        {"an empty one-line anonymous class whose brace moves",
         u"<?php\nf(new class {});\n",
         {Set(KnownSettings::OpenBraceOnNewLineForAnonymousClasses, true)},
         u"<?php\nf(new class\n{\n});\n"},
        {"KeepClassesOnOneLine keeps a one-line anonymous class",
         u"<?php\nf(new class {});\n",
         {Set(KnownSettings::OpenBraceOnNewLineForAnonymousClasses, true),
          Set(KnownSettings::KeepClassesOnOneLine, true)},
         u"<?php\nf(new class { });\n"},
        {"an empty method of a one-line anonymous class",
         u"<?php\n$x = new class { function f() {} };\n",
         {},
         u"<?php\n$x = new class {\n    function f()\n    {\n    }\n};\n"},
        {"an empty one-line closure whose brace moves",
         u"<?php\n$f = function () {};\n",
         {Set(KnownSettings::OpenBraceOnNewLineForLambdas, true)},
         u"<?php\n$f = function ()\n{\n};\n"},
        {"an empty one-line closure keeps its line",
         u"<?php\n$f = function () {};\n",
         {},
         u"<?php\n$f = function () { };\n"},
    });
}

// Checks which constructs must begin a line and, just as much, which must not: the while that
// closes a do, the if behind an else, an empty loop body and the class inside a return all stay
// attached to what precedes them.
TEST(LineStructureTest, StatementsMembersAndCaseItemsStartTheirLines) {
    // In the KeepControlStatementsOnOneLine row the input if ($a) f(); g(); keeps f() behind the
    // condition, but g() is not part of the if and moves to the next line; with the setting off
    // f() moves too and is indented by four. Else if breaks before the else and not before the if,
    // or the chain would turn into nested statements. In the last row endif keeps its place behind
    // the open tag, although the row before it shows the same word starting a line in plain code.
    RunAll({
        {"two statements on a line", u"<?php\nf(); g();\n", {}, u"<?php\nf();\ng();\n"},
        {"the while of a do-while stays",
         u"<?php\ndo { f(); } while ($a);\n",
         {},
         u"<?php\ndo {\n    f();\n} while ($a);\n"},
        {"else if stays one chain",
         u"<?php\nif ($a) { } else if ($b) { }\n",
         {},
         u"<?php\nif ($a) {\n}\nelse if ($b) {\n}\n"},
        {"members",
         u"<?php\nclass C\n{\n    public $a; public $b;\n}\n",
         {},
         u"<?php\nclass C\n{\n    public $a;\n    public $b;\n}\n"},
        {"case items",
         u"<?php\nswitch ($a) { case 1: f(); break; default: g(); }\n",
         {},
         u"<?php\nswitch ($a) {\n    case 1:\n        f();\n        break;\n    default:\n        g();\n}\n"},
        {"KeepControlStatementsOnOneLine keeps a one-line if's body",
         u"<?php\nif ($a) f(); g();\n",
         {Set(KnownSettings::KeepControlStatementsOnOneLine, true)},
         u"<?php\nif ($a) f();\ng();\n"},
        {"without it the body starts its line", u"<?php\nif ($a) f(); g();\n", {}, u"<?php\nif ($a)\n    f();\ng();\n"},
        {"an empty body stays on its loop's line",
         u"<?php\nwhile ($a->next());\nfor ($i = 0; $i < 3; $i++);\n",
         {},
         u"<?php\nwhile ($a->next());\nfor ($i = 0; $i < 3; $i++);\n"},
        {"an anonymous class stays inside its statement",
         u"<?php\nreturn new class { public $a; };\n",
         {},
         u"<?php\nreturn new class {\n    public $a;\n};\n"},
        {"alternative-syntax words start their lines",
         u"<?php\nif ($a): f(); else: g(); endif;\n",
         {},
         u"<?php\nif ($a):\n    f();\nelse:\n    g();\nendif;\n"},
        {"the word after an open tag stays",
         u"<?php if ($a): ?>x<?php endif; ?>",
         {},
         u"<?php if ($a): ?>x<?php endif; ?>"},
    });
}

// Pins the single blank line that separates a run of use statements, or a namespace declaration,
// from the code after it.
TEST(LineStructureTest, BlankLineAfterUseStatementsAndNamespace) {
    // The blank goes after the last use: between use A; and use B; none appears, so the run stays
    // together. The second row starts with the blank already in place and must come out unchanged,
    // since adding one without looking would make the gap grow with each run.
    RunAll({
        {"a class right after use statements",
         u"<?php\nuse A;\nuse B;\nclass C\n{\n}\n",
         {},
         u"<?php\nuse A;\nuse B;\n\nclass C\n{\n}\n"},
        {"a blank line already there", u"<?php\nuse A;\n\nclass C\n{\n}\n", {}, u"<?php\nuse A;\n\nclass C\n{\n}\n"},
        {"after a namespace declaration", u"<?php\nnamespace N;\nf();\n", {}, u"<?php\nnamespace N;\n\nf();\n"},
    });
}

// Headers broken over lines are pulled back together, and the opening brace is then placed by its
// own rule: on a new line for the class, on the header for the closure.
TEST(LineStructureTest, HeadersAndReturnTypesStayOnOneLine) {
    // Joined parts get one space between them, except that a return type's colon sits directly
    // against the parenthesis, as in f(): int. Wrapped parameters are an exception to the function
    // brace rule: once the closing parenthesis stands on its own line, the brace joins it as ") {"
    // by default. Turning DeclKeepRightParenAndOpenBraceOnOneLine off brings back the separate
    // brace line, and the parameter stays wrapped in both cases.
    RunAll({
        {"class header",
         u"<?php\nclass C\n    extends B\n    implements I\n{\n}\n",
         {},
         u"<?php\nclass C extends B implements I\n{\n}\n"},
        {"closure header",
         u"<?php\n$f = function ($a)\n    use ($b) {\n};\n",
         {},
         u"<?php\n$f = function ($a) use ($b) {\n};\n"},
        {"return type", u"<?php\nfunction f()\n    : int\n{\n}\n", {}, u"<?php\nfunction f(): int\n{\n}\n"},
        {"wrapped parameters keep ) and { together",
         u"<?php\nfunction f(\n    $a\n)\n{\n}\n",
         {},
         u"<?php\nfunction f(\n    $a\n) {\n}\n"},
        {"unless told otherwise",
         u"<?php\nfunction f(\n    $a\n)\n{\n}\n",
         {Set(KnownSettings::DeclKeepRightParenAndOpenBraceOnOneLine, false)},
         u"<?php\nfunction f(\n    $a\n)\n{\n}\n"},
    });
}

// Covers three layouts that apply when their setting is switched on, each next to inputs it has to
// leave alone.
TEST(LineStructureTest, CompactedBodiesArrowsAndHeredocs) {
    // Shared by the rows about empty bodies. Without it an empty function body is laid out as two
    // braces on separate lines, as the default cases in the other tests expect.
    auto compact = Set(KnownSettings::DeclCompactEmptyBody, true);
    // Compacting pulls the brace up to the header, so a comment in between blocks it: behind "//
    // note" the braces would become part of the comment. The row with f and g shows that skipping
    // one function does not switch compacting off for the next. For the arrow the break moves from
    // behind => to before it, and a function without a break gets none. In the heredoc rows the
    // opener may move or be indented, but the text and closing marker keep their columns, because
    // white space there can change the string's value.
    RunAll({
        {"an empty method body becomes {}",
         u"<?php\nclass C\n{\n    function f()\n    {\n    }\n}\n",
         {compact},
         u"<?php\nclass C\n{\n    function f() {}\n}\n"},
        {"a body holding a comment stays",
         u"<?php\nfunction f()\n{\n    // later\n}\n",
         {compact},
         u"<?php\nfunction f()\n{\n    // later\n}\n"},
        // The comment before the brace would otherwise be dropped with the
        // white space around it, and the edit check would refuse the result.
        {"a comment before the brace stays",
         u"<?php\nfunction f() // note\n{\n}\n",
         {compact},
         u"<?php\nfunction f() // note\n{\n}\n"},
        {"a doc comment before the brace stays",
         u"<?php\nfunction f() /** d */\n{\n}\n",
         {compact},
         u"<?php\nfunction f() /** d */\n{\n}\n"},
        {"the next empty body compacts again",
         u"<?php\nfunction f() // note\n{\n}\nfunction g()\n{\n}\n",
         {compact},
         u"<?php\nfunction f() // note\n{\n}\nfunction g() {}\n"},
        {"a multi-line arrow function starts its arrow line",
         u"<?php\n$f = fn($a) =>\n    $a;\n",
         {Set(KnownSettings::MultilineClosureArrowOnNewLine, true)},
         u"<?php\n$f = fn($a)\n    => $a;\n"},
        {"a one-line arrow function stays",
         u"<?php\n$f = fn($a) => $a;\n",
         {Set(KnownSettings::MultilineClosureArrowOnNewLine, true)},
         u"<?php\n$f = fn($a) => $a;\n"},
        {"a heredoc joins its assignment",
         u"<?php\n$a =\n    <<<EOT\n    x\n    EOT;\n",
         {Set(KnownSettings::InlineHeredoc, true)},
         u"<?php\n$a = <<<EOT\n    x\n    EOT;\n"},
        {"a heredoc argument stays",
         u"<?php\nf(\n<<<EOT\nx\nEOT);\n",
         {Set(KnownSettings::InlineHeredoc, true)},
         u"<?php\nf(\n    <<<EOT\nx\nEOT);\n"},
    });
}

// Checks the end of the file, where one added character may be program output if the file ends
// outside PHP code.
TEST(LineStructureTest, EndWithNewLine) {
    // PHP swallows a single line break directly after a close tag, so adding one there prints
    // nothing, while a break after trailing HTML would be sent to the client; that is why the last
    // row must stay unchanged. The added break follows the file's own style: the first row
    // contains \n and gets \n, while the bare close tag has no break to copy. The row without the
    // setting shows that it is off by default.
    RunAll({
        {"one break is added", u"<?php\nf();", {Set(KnownSettings::EndWithNewLine, true)}, u"<?php\nf();\n"},
        {"a final break is kept, not doubled",
         u"<?php\nf();\n",
         {Set(KnownSettings::EndWithNewLine, true)},
         u"<?php\nf();\n"},
        {"off adds nothing", u"<?php\nf();", {}, u"<?php\nf();"},
        {"a close tag with its line break gains nothing",
         u"<?php f(); ?>\n",
         {Set(KnownSettings::EndWithNewLine, true)},
         u"<?php f(); ?>\n"},
        {"a bare close tag gains the break it swallows (a file without breaks gets CRLF)",
         u"<?php f(); ?>",
         {Set(KnownSettings::EndWithNewLine, true)},
         u"<?php f(); ?>\r\n"},
        {"trailing inline HTML gains nothing",
         u"<?php f(); ?>\n<b>x</b>",
         {Set(KnownSettings::EndWithNewLine, true)},
         u"<?php f(); ?>\n<b>x</b>"},
    });
}

// A region runs from an off directive to the matching on directive, or to the end of the file if
// none follows.
TEST(LineStructureTest, FormatOffRegionsKeepTheirBytes) {
    // The one-line function h() { } serves as the probe: it comes out untouched where formatting
    // is off and spread over three lines where it is on. That shows a block comment and the word
    // offx being ignored, and the last directive winning when off and on share one run of
    // comments. In the first row the if inside the region keeps its odd spacing, while the else
    // after it moves to a new line. The final row also asks for EndWithNewLine, yet a file ending
    // inside a region gains no break.
    RunAll({
        {"a line-comment region is left byte for byte",
         u"<?php\n// @php-format off\nif ($a) {   f( ) ; } else { g(); }\nfunction h() { }\n// @php-format on\n"
         u"if ($a) {\n} else {\n}\n",
         {},
         u"<?php\n// @php-format off\nif ($a) {   f( ) ; } else { g(); }\nfunction h() { }\n// @php-format on\n"
         u"if ($a) {\n}\nelse {\n}\n"},
        {"the IDE's directive words",
         u"<?php\n# @formatter:off\nfunction h() { }\n# @formatter:on\nfunction g() {}\n",
         {},
         u"<?php\n# @formatter:off\nfunction h() { }\n# @formatter:on\nfunction g()\n{\n}\n"},
        {"a block comment carries no directive",
         u"<?php\n/* @php-format off */\nfunction h() { }\n",
         {},
         u"<?php\n/* @php-format off */\nfunction h()\n{\n}\n"},
        {"a directive word that goes on is none",
         u"<?php\n// @php-format offx\nfunction h() { }\n",
         {},
         u"<?php\n// @php-format offx\nfunction h()\n{\n}\n"},
        // Adjacent line comments reach the composer as one token.
        {"a directive after another comment line",
         u"<?php\n// a\n// @php-format off\nfunction h() { }\n",
         {},
         u"<?php\n// a\n// @php-format off\nfunction h() { }\n"},
        {"off and on in one run of comments",
         u"<?php\n// @php-format off\n// @php-format on\nfunction h() { }\n",
         {},
         u"<?php\n// @php-format off\n// @php-format on\nfunction h()\n{\n}\n"},
        {"off to the end of the file",
         u"<?php\n// @php-format off\nfunction h() { }",
         {Set(KnownSettings::EndWithNewLine, true)},
         u"<?php\n// @php-format off\nfunction h() { }"},
    });
}

// The composers behind the region see none of its tokens; the line break
// before the comment that turns formatting on must still reach them, or that
// comment reads as the continuation of the last comment they saw.
TEST(LineStructureTest, TheCommentThatTurnsFormattingOnStartsItsOwnLine) {
    // The double space in $s  = 1; shows that the region was really skipped, since formatted code
    // would have one. The first two rows are already in final form and must not change. In the
    // third the on directive sits ten columns in and comes back to four, the indentation of the
    // function body, which makes its result the same text as the first row's. The off directive
    // and the code behind it keep their bytes, so the region ends just before the comment that
    // closes it.
    RunAllTwice({
        {"after a comment joined to the off directive",
         u"<?php\nfunction f()\n{\n    // a\n    // @php-format off\n    $s  = 1;\n    // @php-format on\n    $b = "
         u"2;\n}\n",
         {},
         u"<?php\nfunction f()\n{\n    // a\n    // @php-format off\n    $s  = 1;\n    // @php-format on\n    $b = "
         u"2;\n}\n"},
        {"after a comment of its own before the region",
         u"<?php\nfunction f()\n{\n    $a = 1;\n    // a\n\n    // @php-format off\n    $s  = 1;\n    // @php-format "
         u"on\n"
         u"    $b = 2;\n}\n",
         {},
         u"<?php\nfunction f()\n{\n    $a = 1;\n    // a\n\n    // @php-format off\n    $s  = 1;\n    // @php-format "
         u"on\n"
         u"    $b = 2;\n}\n"},
        {"the on directive is formatted code: its line takes the block's indentation",
         u"<?php\nfunction f()\n{\n    // a\n    // @php-format off\n    $s  = 1;\n          // @php-format on\n    $b "
         u"= 2;\n}\n",
         {},
         u"<?php\nfunction f()\n{\n    // a\n    // @php-format off\n    $s  = 1;\n    // @php-format on\n    $b = "
         u"2;\n}\n"},
    });
}

} // namespace
} // namespace quorvale::testing::formatter

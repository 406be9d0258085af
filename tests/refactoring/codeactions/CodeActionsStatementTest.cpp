// The statement rewrites through the registry: what is offered at a caret,
// and the text left once applied. Line breaks are compared as "\n".
#include "refactoring/codeactions/CodeActionsTestSupport.h"

#include "../RefactoringTestSupport.h"

#include "refactoring/codeactions/CodeActionsResolver.h"
#include "refactoring/codeactions/implementation/StatementProviders.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

// Drops the `\r` of each `\r\n`; a lone `\r` stays. The search restarts after each erase, so
// `\r\r\n` shrinks to `\n` in two rounds.
std::string BreakNeutral(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
    return text;
}

// Only the produced text is made break-neutral, so rows must write `\n` in Expected. The prefix
// goes before each snippet and is left out of the description, which is why expected code starts
// after the opening tag. A table that writes its own tags passes an empty prefix.
void RunNeutral(std::span<const ActionRow> rows, std::u16string_view prefix = u"<?php\n") {
    for (const ActionRow& row : rows)
        EXPECT_EQ(BreakNeutral(DescribeActions(row.Code, row.Version, prefix)), row.Expected) << row.Name;
}

/// The actions offered for `span` of a file parsed at `features`; the
/// project and tree live as long as the actions are used.
struct Offered {
    // Declared first, so it is destroyed last: members go in reverse order, the actions before the
    // tree and the tree before the project.
    std::shared_ptr<refactoring::testing::TestProject> Project;
    std::shared_ptr<const nodes::GlobalCodeNode> File;
    CodeActionList Actions;

    std::shared_ptr<ICodeAction> Find(std::u16string_view id) const {
        for (const auto& action : Actions)
            if (action->Info().Id == id)
                return action;
        return nullptr;
    }
};

// Here `code` is the whole file: no prefix is added, and `span` counts from its first character. A
// span of length 0 acts as a caret.
Offered OfferedAt(const std::u16string& code, syntax::Span span,
                  syntax::LanguageFeatures features = syntax::LanguageFeatures::PhpLevel84) {
    Offered offered;
    offered.Project = refactoring::testing::TestProject::Create();
    offered.File = offered.Project->Add(u"/test/offered.php", code, features);
    CodeActionsResolver::GetCodeActions(&offered.Actions, offered.Project.get(),
                                        const_cast<syntax::ast::GlobalCode*>(&offered.File->Root()), span);
    return offered;
}

// The type is read from the form of the value: a literal, a minus before a number, a `!`,
// parentheses or array brackets. A name or a call would have to be resolved first and gets no
// offer. In a list such as `A = 1, B = 2` one type would apply to both constants, and the list is
// refused.
TEST(CodeActionsStatementTest, TypedConstants) {
    // Each expected line gives title, id, kind and the text the action covers, then after `=>` the
    // whole snippet once applied. Several actions are separated by a break. An empty string means
    // that nothing at all is offered, not just that one action is missing. The optional last field
    // sets the language level: class constant types came with PHP 8.3, so 8.2 and 8.3 are the two
    // sides of that limit.
    static constexpr ActionRow rows[] = {
        {"int", u"class A { const ‸LIMIT = 10; }",
         "Typed constant int LIMIT | AddConstType | refactor.inline | LIMIT => class A { const int LIMIT = 10; }"},
        {"string", u"class A { const ‸A = 'x'; }",
         "Typed constant string A | AddConstType | refactor.inline | A => class A { const string A = 'x'; }"},
        {"negative float", u"class A { const ‸A = -1.5; }",
         "Typed constant float A | AddConstType | refactor.inline | A => class A { const float A = -1.5; }"},
        {"negation is bool", u"class A { const ‸A = !0; }",
         "Typed constant bool A | AddConstType | refactor.inline | A => class A { const bool A = !0; }"},
        {"parenthesised", u"class A { const ‸A = (1); }",
         "Typed constant int A | AddConstType | refactor.inline | A => class A { const int A = (1); }"},
        {"array", u"class A { const ‸A = [1]; }",
         "Typed constant array A | AddConstType | refactor.inline | A => class A { const array A = [1]; }"},
        {"unary plus has no type", u"class A { const ‸A = +1; }", ""},
        {"complement has no type", u"class A { const ‸A = ~1; }", ""},
        {"another constant has no type", u"class A { const ‸A = B; }", ""},
        {"a call has no type", u"class A { const ‸A = foo(); }", ""},
        {"two constants", u"class A { const ‸A = 1, B = 2; }", ""},
        {"already typed", u"class A { const string ‸A = 'x'; }", ""},
        {"level 8.2", u"class A { const ‸A = 1; }", "", u"8.2"},
        {"level 8.3", u"class A { const ‸A = 1; }",
         "Typed constant int A | AddConstType | refactor.inline | A => class A { const int A = 1; }", u"8.3"},
    };
    RunNeutral(rows);
}

// The tag goes together with the line breaks behind it, while the text before it stays. HTML on
// either side or a second PHP region rules the action out; with HTML behind the tag, dropping it
// would turn that text into PHP code.
TEST(CodeActionsStatementTest, ClosingAndOpeningTags) {
    // In `echo 1 ?>` the `;` takes the tag's place behind the existing blank, giving `echo 1 ;`.
    // An `if` block is complete without one, so just its trailing blank remains. The closure
    // assignment also ends in a brace, but it is an expression statement and needs the `;`.
    static constexpr ActionRow rows[] = {
        {"tag and breaks after the last statement", u"<?php\necho 1;\n‸?>\n\n",
         "Remove redundant closing tag ?> | RemoveRedundantClosingTag | refactor.inline | ?>\n\n => <?php\necho 1;\n"},
        // Mend: the tag ended the statement; without it the file does not parse.
        {"tag ends the statement", u"<?php echo 1 ‸?>",
         "Remove redundant closing tag ?> | RemoveRedundantClosingTag | refactor.inline | ?> => <?php echo 1 ;"},
        {"tag ends a closure assignment", u"<?php $f = function () {} ‸?>\n",
         "Remove redundant closing tag ?> | RemoveRedundantClosingTag | refactor.inline | ?>\n => <?php $f = "
         "function () {} ;"},
        {"tag after a block", u"<?php if ($a) {} ‸?>\n",
         "Remove redundant closing tag ?> | RemoveRedundantClosingTag | refactor.inline | ?>\n => <?php if ($a) {} "},
        {"caret away from the tag", u"<?php ‸echo 1; ?>\n", ""},
        {"HTML before", u"<p>\n<?php echo 1; ‸?>\n", ""},
        {"HTML after", u"<?php echo 1; ‸?>\n<p>x</p>\n", ""},
        {"HTML after, inside a simple namespace", u"<?php\nnamespace A;\necho 1;\n‸?>\n<p>x</p>\n", ""},
        {"two regions", u"<?php echo 1; ?>\n<?php echo 2; ‸?>\n", ""},
        {"no closing tag", u"<?php echo 1;‸\n", ""},
    };
    RunNeutral(rows, u"");
}

/// The short-open-tag action of a file lexed with short tags allowed, applied.
std::string ShortTagActions(std::u16string_view snippet) {
    MarkedCode marked = RemoveMarks(snippet);
    // Short tags need their own flag on top of the language level; without it PHP takes `<?` for
    // plain text and there is no tag to replace.
    const Offered offered =
        OfferedAt(marked.Code, syntax::Span::FromBounds(marked.Start, marked.End),
                  syntax::LanguageFeatures::PhpLevel84 | syntax::LanguageFeatures::AllowShortOpenTag);
    const auto action = offered.Find(u"ReplaceShorthandOpeningTag");
    return action ? text::Utf16ToUtf8(ApplyAction(*action, marked.Code)) : std::string();
}

// The full tag needs a blank or break behind it, so `<?echo` gains a space, while `<? echo` and a
// tag followed by a break reuse what is there. Unlike with closing tags, HTML or another region
// before the tag does not matter. The echo tag `<?=` is left alone, and in the last case the caret
// is in the second region, away from the short tag.
TEST(CodeActionsStatementTest, ShortOpenTags) {
    EXPECT_EQ(ShortTagActions(u"‸<?echo 1;"), "<?php echo 1;");
    EXPECT_EQ(ShortTagActions(u"‸<? echo 1;"), "<?php echo 1;");
    EXPECT_EQ(ShortTagActions(u"x ‸<?\n$a = 1;"), "x <?php\n$a = 1;");
    EXPECT_EQ(ShortTagActions(u"<?php echo 1; ?>‸<?echo 2;"), "<?php echo 1; ?><?php echo 2;");
    EXPECT_EQ(ShortTagActions(u"‸<?= 1 ?>\n"), "");
    EXPECT_EQ(ShortTagActions(u"‸<?php echo 1;"), "");
    EXPECT_EQ(ShortTagActions(u"<? echo 1; ?>\n<?php ‸echo 2;"), "");
}

// An arrow function captures outer variables by value on its own, so a by-value `use` list can be
// dropped. The same capture could change the result: `$y` is undefined in a closure that does not
// list it, but `fn` would see the outer `$y`. `$$n`, `compact` and `get_defined_vars` reach
// variables by name, and they are refused. `$this`, superglobals and the parameters of a nested
// `fn` do not count as outer variables.
TEST(CodeActionsStatementTest, ClosuresToArrowFunctions) {
    // The body must be a single `return`, and a caret inside the returned expression offers
    // nothing. Arrow functions came with PHP 7.4, hence the refusal at 7.3. The last three rows
    // put the closure in a constant expression, where PHP takes a static closure from 8.5 on but
    // no arrow function. With `#[A]` the covered text starts behind the attribute, which stays
    // untouched.
    static constexpr ActionRow rows[] = {
        {"captured variable", u"$f = ‸function ($x) use ($k) { return $x * $k; };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function ($x) use ($k) { return $x * $k; "
         "} => $f = fn($x) => $x * $k;"},
        // Mend: the return type converts the value, `&` returns a reference.
        {"return type and reference kept", u"$f = ‸function &($x): int { return $x; };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function &($x): int { return $x; } => $f "
         "= fn&($x): int => $x;"},
        {"static", u"$f = ‸static function ($x) { return $x; };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | static function ($x) { return $x; } => "
         "$f = static fn($x) => $x;"},
        {"this and superglobals", u"$f = ‸function () { return $this->a . $_GET['b']; };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function () { return $this->a . "
         "$_GET['b']; } => $f = fn() => $this->a . $_GET['b'];"},
        {"nested arrow function parameters", u"$f = ‸function ($a) { return array_map(fn($v) => $v + $a, []); };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function ($a) { return array_map(fn($v) "
         "=> $v + $a, []); } => $f = fn($a) => array_map(fn($v) => $v + $a, []);"},
        // Mend: writes through a reference, and outer values the closure never saw.
        {"attributes kept", u"$f = #[A] ‸function ($x) { return $x; };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function ($x) { return $x; } => $f = "
         "#[A] fn($x) => $x;"},
        {"by-reference use", u"$f = ‸function () use (&$k) { return $k++; };", ""},
        {"free variable", u"$f = ‸function ($x) { return $x + $y; };", ""},
        {"free variable in a nested closure's use", u"$f = ‸function () { return function () use ($y) {}; };", ""},
        {"variable variable", u"$f = ‸function ($n) { return $$n; };", ""},
        {"compact", u"$f = ‸function ($a) { return compact('a'); };", ""},
        {"get_defined_vars", u"$f = ‸function () { return get_defined_vars(); };", ""},
        {"not a return", u"$f = ‸function () { echo 1; };", ""},
        {"two statements", u"$f = ‸function ($x) { $x++; return $x; };", ""},
        {"caret in the returned expression", u"$f = function ($x) { return $x *‸ 2; };", ""},
        {"level 7.3", u"$f = ‸function ($x) { return $x; };", "", u"7.3"},
        {"static closure as a parameter default", u"function g($c = ‸static function ($x) { return $x; }) {}", ""},
        {"static closure as a property default", u"class P { public $c = ‸static function ($x) { return $x; }; }", ""},
        {"static closure in an attribute", u"#[A(‸static function ($x) { return $x; })] function h() {}", ""},
    };
    RunNeutral(rows);
}

// `foo(...)` can replace the closure if the closure adds nothing to the call. A parameter `int $x`
// may turn '5' into 5 before `foo` sees it, and a return type may convert the result; the callable
// would skip both. A receiver such as `$this->repo()` would be evaluated once, when the callable
// is made, instead of on each call.
TEST(CodeActionsStatementTest, ClosuresToCallables) {
    // A body that is a bare call lists the callable alone, since the arrow rewrite wants a
    // `return`; otherwise both can appear, arrow function first. For a bare call the callee's
    // declaration decides: `void` and `never` qualify, `int` and an undeclared function do not.
    // First-class callables came with PHP 8.1, so at 8.0 just the arrow function is left.
    static constexpr ActionRow rows[] = {
        {"returned call", u"$f = ‸function ($s) { return trim($s); };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function ($s) { return trim($s); } => $f "
         "= fn($s) => trim($s);\n"
         "Convert to callable syntax | ReplaceWithCallableSyntax | refactor.inline | function ($s) { return "
         "trim($s); } => $f = trim(...);"},
        // Mend: the closure gave null, the callable gives the callee's value.
        {"void callee", u"function foo(): void {}\n$f = ‸function () { foo(); };",
         "Convert to callable syntax | ReplaceWithCallableSyntax | refactor.inline | function () { foo(); } => "
         "function foo(): void {}\n$f = foo(...);"},
        {"never callee", u"function foo(): never { exit; }\n$f = ‸function () { foo(); };",
         "Convert to callable syntax | ReplaceWithCallableSyntax | refactor.inline | function () { foo(); } => "
         "function foo(): never { exit; }\n$f = foo(...);"},
        {"int callee", u"function foo(): int { return 1; }\n$f = ‸function () { foo(); };", ""},
        {"undeclared callee", u"$f = ‸function ($s) { bar($s); };", ""},
        {"void method of this class",
         u"class A { function m(): void {} function n() { return ‸function () { $this->m(); }; } }",
         "Convert to callable syntax | ReplaceWithCallableSyntax | refactor.inline | function () { $this->m(); } => "
         "class A { function m(): void {} function n() { return $this->m(...); } }"},
        {"captured receiver", u"$f = ‸function ($x) use ($repo) { return $repo->find($x); };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function ($x) use ($repo) { return "
         "$repo->find($x); } => $f = fn($x) => $repo->find($x);\n"
         "Convert to callable syntax | ReplaceWithCallableSyntax | refactor.inline | function ($x) use ($repo) { "
         "return $repo->find($x); } => $f = $repo->find(...);"},
        {"receiver the closure never saw", u"$f = ‸function ($x) { return $repo->find($x); };", ""},
        {"receiver is a call", u"$f = ‸function ($x) { return $this->repo()->find($x); };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function ($x) { return "
         "$this->repo()->find($x); } => $f = fn($x) => $this->repo()->find($x);"},
        {"typed parameter converts", u"$f = ‸function (int $x) { return foo($x); };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function (int $x) { return foo($x); } => "
         "$f = fn(int $x) => foo($x);"},
        {"return type converts", u"$f = ‸function ($x): string { return foo($x); };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function ($x): string { return foo($x); "
         "} => $f = fn($x): string => foo($x);"},
        {"level 8.0", u"$f = ‸function ($s) { return trim($s); };",
         "Convert to arrow function | ReplaceWithArrowFn | refactor.inline | function ($s) { return trim($s); } => $f "
         "= fn($s) => trim($s);",
         u"8.0"},
    };
    RunNeutral(rows);
}

// In the first row `;` replaces the opening brace and the break behind it is dropped, so the
// function follows on the same line, and the body loses its common 4 blanks. The break before `}`
// and the file's own break after it both stay, hence two at the end.
TEST(CodeActionsStatementTest, SimpleNamespaces) {
    // The caret has to be at the name; on the keyword nothing is offered. A block without a name
    // has no simple form in PHP.
    static constexpr ActionRow rows[] = {
        {"body re-indented", u"namespace ‸A {\n    function f() {\n        return 1;\n    }\n}\n",
         "Convert to simple namespace syntax | ReplaceWithSimpleNamespace | refactor.inline | namespace A {\n    "
         "function f() {\n        return 1;\n    }\n} => namespace A;function f() {\n    return 1;\n}\n\n"},
        {"empty body", u"namespace ‸A { }",
         "Convert to simple namespace syntax | ReplaceWithSimpleNamespace | refactor.inline | namespace A { } => "
         "namespace A;"},
        // Mend: the lines of a string keep their blanks.
        {"multi-line string", u"namespace ‸A {\n    $s = 'a\n    b';\n    $t = <<<EOT\n      c\n    EOT;\n}",
         "Convert to simple namespace syntax | ReplaceWithSimpleNamespace | refactor.inline | namespace A {\n    $s = "
         "'a\n    b';\n    $t = <<<EOT\n      c\n    EOT;\n} => namespace A;$s = 'a\n    b';\n$t = <<<EOT\n      "
         "c\n    EOT;\n"},
        // Mend: braced and simple declarations do not mix.
        {"another namespace", u"namespace ‸A { }\nnamespace B { }", ""},
        {"caret on the keyword", u"name‸space A { }", ""},
        {"global block", u"‸namespace { }", ""},
        {"already simple", u"namespace ‸A;", ""},
    };
    RunNeutral(rows);
}

// Without the editor's tokens the namespace text is lexed for its strings.
TEST(CodeActionsStatementTest, SimpleNamespaceWithoutTokensKeepsStringLines) {
    const std::u16string code = u"<?php\nnamespace A {\n    $s = 'a\n    b';\n}\n";
    // 6 characters for the opening tag line, 10 for the keyword and its blank, 1 for `A`: offset
    // 17 is right behind the name.
    const Offered offered = OfferedAt(code, syntax::Span(17, 0));
    ASSERT_EQ(offered.Actions.size(), 1u);
    auto* compound = dynamic_cast<ICompoundCodeAction*>(offered.Actions.front().get());
    ASSERT_TRUE(compound);
    auto replacements = compound->ApplyAll(nullptr);
    // The spans all refer to the unchanged text. Applied from last to first, an edit leaves the
    // offsets of those still to come valid; front to back, the first change in length would shift
    // the rest.
    std::sort(replacements.begin(), replacements.end(),
              [](const TextReplacement& a, const TextReplacement& b) { return a.Span.Start() > b.Span.Start(); });
    std::u16string applied = code;
    for (const TextReplacement& replacement : replacements)
        applied.replace(static_cast<std::size_t>(replacement.Span.Start()),
                        static_cast<std::size_t>(replacement.Span.Length()), replacement.Text.value_or(u""));
    // `b';` keeps its 4 blanks because its line begins inside the string, while `$s` loses the
    // same 4.
    EXPECT_EQ(text::Utf16ToUtf8(applied), "<?php\nnamespace A;$s = 'a\n    b';\n\n");
}

// `switch` compares with `==` and `match` with `===`, so the subject needs a declared type under
// which both agree on the cases. For a string, `'x'` qualifies but `'1'` does not: '01' == '1'
// holds, '01' === '1' does not. `?int` is refused, as null == 0 holds too. An enum case is a
// single object, so for cases of the subject's own enum both comparisons agree.
TEST(CodeActionsStatementTest, SwitchToMatch) {
    // The arms must all return or all assign to one target, which then moves in front of the
    // `match`. Arms are set 2 blanks deeper than the column of the statement, and the closing
    // brace at that column: 6 and 4 in the first row. With the alternative syntax the `switch`
    // stands behind 21 characters of other code, so they get 23 and 21. `match` came with PHP 8.0,
    // hence the refusal at 7.4.
    static constexpr ActionRow rows[] = {
        {"returns on an int parameter",
         u"function f(int $a) {\n    ‸switch ($a) { case 1: return 'x'; case 2: { return 'y'; } default: return "
         u"'z'; }\n}",
         "Convert switch to match | SwitchToMatch | refactor | switch ($a) { case 1: return 'x'; case 2: { return "
         "'y'; } default: return 'z'; } => function f(int $a) {\n    return match ($a) {\n      1 => 'x',\n      2 => "
         "'y',\n      default => 'z',\n    };\n}"},
        {"assignments on a string parameter",
         u"function f(string $a) {\n    ‸switch ($a) { case 'x': $r = 1; break; default: $r = 2; break; }\n}",
         "Convert switch to match | SwitchToMatch | refactor | switch ($a) { case 'x': $r = 1; break; default: $r = "
         "2; break; } => function f(string $a) {\n    $r = match ($a) {\n      'x' => 1,\n      default => 2,\n    "
         "};\n}"},
        // Mend: a value no case takes passes the switch but throws in a match.
        {"no default", u"function f(int $a) { ‸switch ($a) { case 1: return 'x'; } }", ""},
        // Mend: `break 2` leaves the loop too.
        {"break 2",
         u"function f(int $a) { while (1) { ‸switch ($a) { case 1: $r = 1; break 2; default: $r = 2; break; } } }", ""},
        // Mend: `==` against `===`.
        {"untyped subject", u"function f($a) { ‸switch ($a) { case 1: return 'x'; default: return 'y'; } }", ""},
        {"numeric string case",
         u"function f(string $a) { ‸switch ($a) { case '1': return 'x'; default: return 'y'; } }", ""},
        {"nullable subject", u"function f(?int $a) { ‸switch ($a) { case 1: return 'x'; default: return 'y'; } }", ""},
        {"string case on an int", u"function f(int $a) { ‸switch ($a) { case 'a': return 'x'; default: return 'y'; } }",
         ""},
        // Mend: by value only.
        {"reference assignment",
         u"function f(int $a) { ‸switch ($a) { case 1: $r = &$p; break; default: $r = &$q; break; } }", ""},
        {"fall-through", u"function f(int $a) { ‸switch ($a) { case 1: case 2: return 'x'; default: return 'y'; } }",
         ""},
        {"mixed arms", u"function f(int $a) { ‸switch ($a) { case 1: $r = 1; break; default: return 2; } }", ""},
        {"cases of the subject's enum",
         u"enum E { case A; case B; }\nfunction f(E $e) {\n    ‸switch ($e) { case E::A: return 1; default: return 2; "
         u"}\n}",
         "Convert switch to match | SwitchToMatch | refactor | switch ($e) { case E::A: return 1; default: return 2; } "
         "=> enum E { case A; case B; }\nfunction f(E $e) {\n    return match ($e) {\n      E::A => 1,\n      "
         "default => 2,\n    };\n}"},
        {"constants of a class",
         u"class C { const A = 1; }\nfunction f(C $c) { ‸switch ($c) { case C::A: return 1; "
         u"default: return 2; } }",
         ""},
        {"cases of another enum",
         u"enum E { case A; }\nenum F { case A; }\nfunction f(E $e) { ‸switch ($e) { case F::A: return 1; default: "
         u"return 2; } }",
         ""},
        {"alternative syntax",
         u"function f(int $a) { ‸switch ($a): case 1: return 'x'; default: return 'y'; endswitch; }",
         "Convert switch to match | SwitchToMatch | refactor | switch ($a): case 1: return 'x'; default: return 'y'; "
         "endswitch; => function f(int $a) { return match ($a) {\n                       1 => 'x',\n                 "
         "      default => 'y',\n                     }; }"},
        {"level 7.4", u"function f(int $a) { ‸switch ($a) { case 1: return 'x'; default: return 'y'; } }", "", u"7.4"},
    };
    RunNeutral(rows);
}

// Each branch must hold one plain assignment to the same target. The `elseif` rows have no final
// `else`, so `$x` may stay unassigned there, while `?:` assigns in either case. A target like
// `$x[f()]` is refused: in the joined form PHP would call `f()` before it evaluates the condition,
// not after.
TEST(CodeActionsStatementTest, IfElseToConditional) {
    // The condition keeps one pair of parentheses, whether it was written with one or two. The
    // last row has the same shape as the first; there the length of the condition alone rules the
    // rewrite out.
    static constexpr ActionRow rows[] = {
        {"blocks", u"‸if ($a) { $x = 1; } else { $x = 2; }",
         "Replace with ?: | ReplaceWithConditionalExpression | refactor.inline | if ($a) { $x = 1; } else { $x = 2; } "
         "=> $x = ($a) ? 1 : 2;"},
        {"statements without braces", u"‸if ($a) $o->p = 1; else $o->p = 2;",
         "Replace with ?: | ReplaceWithConditionalExpression | refactor.inline | if ($a) $o->p = 1; else $o->p = 2; "
         "=> $o->p = ($a) ? 1 : 2;"},
        {"doubled parentheses once removed", u"‸if (($a)) { $x = 1; } else { $x = 2; }",
         "Replace with ?: | ReplaceWithConditionalExpression | refactor.inline | if (($a)) { $x = 1; } else { $x = 2; "
         "} => $x = ($a) ? 1 : 2;"},
        // Mend: values binding looser than `?:` are parenthesised.
        {"short ternary in the else value", u"‸if ($a) { $x = 1; } else { $x = $y ?: 1; }",
         "Replace with ?: | ReplaceWithConditionalExpression | refactor.inline | if ($a) { $x = 1; } else { $x = $y ?: "
         "1; } => $x = ($a) ? 1 : ($y ?: 1);"},
        {"assignment in the else value", u"‸if ($a) { $x = 1; } else { $x = $y = 2; }",
         "Replace with ?: | ReplaceWithConditionalExpression | refactor.inline | if ($a) { $x = 1; } else { $x = $y = "
         "2; } => $x = ($a) ? 1 : ($y = 2);"},
        {"coalesce binds tighter", u"‸if ($a) { $x = 1; } else { $x = $y ?? 2; }",
         "Replace with ?: | ReplaceWithConditionalExpression | refactor.inline | if ($a) { $x = 1; } else { $x = $y ?? "
         "2; } => $x = ($a) ? 1 : $y ?? 2;"},
        {"different targets", u"‸if ($a) $x = 1; else $y = 2;", ""},
        {"elseif", u"‸if ($a) { $x = 1; } elseif ($b) { $x = 2; }", ""},
        {"else if", u"‸if ($a) { $x = 1; } else if ($b) { $x = 2; }", ""},
        {"compound assignment", u"‸if ($a) { $x = 1; } else { $x += 2; }", ""},
        {"two statements", u"‸if ($a) { $x = 1; f(); } else { $x = 2; }", ""},
        {"target with a call", u"‸if ($a) { $x[f()] = 1; } else { $x[f()] = 2; }", ""},
        {"long condition",
         u"‸if ($aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa && "
         u"$bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb) { $x = 1; } else { $x = 2; }",
         ""},
    };
    RunNeutral(rows);
}

// A `switch` is itself a level for `break` and `continue`, so a jump that leaves the `if` body has
// one more level to cross: in the `while` row `break 2` becomes `break 3`. Jumps that end at an
// inner loop keep their number. The inner `if` of an `else if` belongs to the chain above it and
// gets no offer of its own.
TEST(CodeActionsStatementTest, IfChainToSwitch) {
    // A `break;` is added after a body whose end can be reached, not after `return`, `throw` or a
    // jump. `for (;;)` has no end of its own and its `break 3` goes further out, so nothing
    // follows it either. The `break;` gets its own line, where a trailing `//` comment cannot
    // swallow it. Body text is copied as written: in the comment row the first line gets the new
    // indent, and `a();` keeps its 4 blanks.
    static constexpr ActionRow rows[] = {
        {"the example chain", u"‸if ($k == 1) { a(); } elseif ($k == 2) { return b(); } else { c(); }",
         "Convert to switch | ReplaceWithSwitch | refactor | if ($k == 1) { a(); } elseif ($k == 2) { return b(); } "
         "else { c(); } => switch ($k) {\n    case 1:\n        a();\n        break;\n    case 2:\n        return "
         "b();\n    default:\n        c();\n        break;\n}"},
        {"empty bodies", u"‸if ($x == 1) {} else {}",
         "Convert to switch | ReplaceWithSwitch | refactor | if ($x == 1) {} else {} => switch ($x) {\n    case 1:\n "
         "       break;\n    default:\n        break;\n}"},
        // Mend: `continue` acts as `break` in a switch, so its level is raised too.
        {"jumps that leave the body",
         u"while (1) {\n    ‸if ($v == 1) { break; } elseif ($v == 2) { break 2; } else { continue; }\n}",
         "Convert to switch | ReplaceWithSwitch | refactor | if ($v == 1) { break; } elseif ($v == 2) { break 2; } "
         "else { continue; } => while (1) {\n    switch ($v) {\n        case 1:\n            break 2;\n        case "
         "2:\n            break 3;\n        default:\n            continue 2;\n    }\n}"},
        {"jumps of an inner loop",
         u"‸if ($v == 1) { foreach ($l as $e) { if ($e) break; else continue; } } else { throw new E(); }",
         "Convert to switch | ReplaceWithSwitch | refactor | if ($v == 1) { foreach ($l as $e) { if ($e) break; else "
         "continue; } } else { throw new E(); } => switch ($v) {\n    case 1:\n        foreach ($l as $e) { if ($e) "
         "break; else continue; }\n        break;\n    default:\n        throw new E();\n}"},
        {"inner loop left by level", u"‸if ($v == 1) { for (;;) { break 2; } } else {}",
         "Convert to switch | ReplaceWithSwitch | refactor | if ($v == 1) { for (;;) { break 2; } } else {} => switch "
         "($v) {\n    case 1:\n        for (;;) { break 3; }\n    default:\n        break;\n}"},
        {"property subject and else if", u"‸if ($o->k == 'a') { a(); } else if ($o->k == 'b') { b(); }",
         "Convert to switch | ReplaceWithSwitch | refactor | if ($o->k == 'a') { a(); } else if ($o->k == 'b') { b(); "
         "} => switch ($o->k) {\n    case 'a':\n        a();\n        break;\n    case 'b':\n        b();\n        "
         "break;\n}"},
        {"assignments offer both", u"‸if ($a == 1) { $x = 1; } else { $x = 2; }",
         "Replace with ?: | ReplaceWithConditionalExpression | refactor.inline | if ($a == 1) { $x = 1; } else { $x = "
         "2; } => $x = ($a == 1) ? 1 : 2;\n"
         "Convert to switch | ReplaceWithSwitch | refactor | if ($a == 1) { $x = 1; } else { $x = 2; } => switch ($a) "
         "{\n    case 1:\n        $x = 1;\n        break;\n    default:\n        $x = 2;\n        break;\n}"},
        {"comments stay with their bodies", u"‸if ($k == 1) { // one\n    a(); /* done */ } else { /* none */ }",
         "Convert to switch | ReplaceWithSwitch | refactor | if ($k == 1) { // one\n    a(); /* done */ } else { /* "
         "none */ } => switch ($k) {\n    case 1:\n        // one\n    a(); /* done */\n        break;\n    "
         "default:\n        /* none */\n        break;\n}"},
        // The statement's span stops before `endif;`, which would be left behind.
        {"alternative syntax", u"‸if ($k == 1): $x = 1; else: $x = 2; endif;", ""},
        {"if alone", u"‸if ($a == 1) { a(); }", ""},
        {"identity", u"‸if ($a === 1) { a(); } elseif ($a === 2) { b(); }", ""},
        {"two subjects", u"‸if ($a == 1) { a(); } elseif ($b == 2) { b(); }", ""},
        // Mend: the subject is evaluated once instead of once per condition.
        {"subject with a call", u"‸if (f() == 1) { a(); } else { b(); }", ""},
        {"caret in a body", u"if ($a == 1) { a‸(); } else { b(); }", ""},
        {"inner if of an else if", u"if ($a == 1) { a(); } else ‸if ($a == 2) { b(); }", ""},
        // Mend: a body that does not parse alone leaves the text as it was.
        {"body of HTML", u"‸if ($a == 1) { ?>x<?php } else { b(); }",
         "Convert to switch | ReplaceWithSwitch | refactor | if ($a == 1) { ?>x<?php } else { b(); } => switch ($a) "
         "{\n    case 1:\n        ?>x<?php\n        break;\n    default:\n        b();\n        break;\n}"},
    };
    RunNeutral(rows);
}

// A body whose jumps cannot be counted (here the text changed under the
// tree and no longer parses) leaves the `if` as it is.
TEST(CodeActionsStatementTest, IfChainWithABodyThatDoesNotParseAloneAppliesNothing) {
    const std::u16string code = u"<?php\nif ($a == 1) { a(); } else { b(); }\n";
    const Offered offered = OfferedAt(code, syntax::Span(6, 0));
    const auto action = offered.Find(u"ReplaceWithSwitch");
    ASSERT_TRUE(action);
    // `a((;` is as long as `a();`, so the tree's offsets still cut the same pieces out of the
    // changed text, and the syntax error is the sole difference.
    std::u16string changed = code;
    changed.replace(changed.find(u"a();"), 4, u"a((;");
    EXPECT_EQ(text::Utf16ToUtf8(ApplyAction(*action, changed)), text::Utf16ToUtf8(changed));
    // The same action does rewrite the text it was made for, so the unchanged result above comes
    // from the damaged body and not from an action that does nothing.
    EXPECT_NE(text::Utf16ToUtf8(ApplyAction(*action, code)), text::Utf16ToUtf8(code));
}

// AddBreakLevel renumbers the jumps of a body that is to stand in a `switch`.
// WouldHaveReachableBreak then tells, from the renumbered text, whether a `break;` placed behind
// that body could run.
TEST(CodeActionsStatementTest, BreakLevelsAndReachableEnds) {
    struct Row {
        const char* Name;
        const char16_t* Body;
        const char16_t* Moved;
        bool Reachable;
    };
    // A jump is raised when its level exceeds the number of loops and switches around it within
    // the body. `break 1` at depth 0 becomes `break 2`, and `break 2` inside one `switch` becomes
    // `break 3`; a plain `break` inside one `while` has level 1 at depth 1 and stays. The end
    // behind the inner `switch` is still reachable, since `$a` may match no case.
    static constexpr Row rows[] = {
        {"plain statements", u"a();", u"a();", true},
        {"break leaves", u"a(); break;", u"a(); break 2;", false},
        {"continue leaves", u"continue;", u"continue 2;", false},
        {"level 1 leaves", u"break 1;", u"break 2;", false},
        {"inner break stays", u"while (1) { break; }", u"while (1) { break; }", true},
        {"inner switch counts", u"switch ($a) { case 1: break 2; }", u"switch ($a) { case 1: break 3; }", true},
        {"do-while counts", u"do { break; } while (0);", u"do { break; } while (0);", true},
        {"return ends", u"return 1;", u"return 1;", false},
        {"throw ends", u"throw new E();", u"throw new E();", false},
        {"both branches return", u"if ($a) { return 1; } else { return 2; }",
         u"if ($a) { return 1; } else { return 2; }", false},
        {"one branch returns", u"if ($a) { return 1; }", u"if ($a) { return 1; }", true},
        {"closure's own jumps", u"$f = function () { foreach ($l as $e) { break; } };",
         u"$f = function () { foreach ($l as $e) { break; } };", true},
    };
    for (const Row& row : rows) {
        const auto moved = implementation::AddBreakLevel(row.Body);
        ASSERT_TRUE(moved) << row.Name;
        EXPECT_EQ(text::Utf16ToUtf8(*moved), text::Utf16ToUtf8(row.Moved)) << row.Name;
        EXPECT_EQ(implementation::WouldHaveReachableBreak(*moved), row.Reachable) << row.Name;
    }
    // `x` lacks its `;` and `if (` is cut off. Text that does not parse as statements gives an
    // empty result, which is why the loop checks `moved` before using it.
    EXPECT_FALSE(implementation::AddBreakLevel(u"x"));
    EXPECT_FALSE(implementation::AddBreakLevel(u"if ("));
    // An empty body runs straight through, so `{}` in an `if` chain still gets its `break;`.
    EXPECT_TRUE(implementation::WouldHaveReachableBreak(u""));
}

// An empty expectation covers each registered provider: one that starts to offer something at a
// method name or a parameter makes these rows fail.
TEST(CodeActionsStatementTest, MethodsAndParametersOfferNothing) {
    static constexpr ActionRow rows[] = {
        {"method", u"class A { function ‸m() {} }", ""},
        {"parameter", u"function f(‸$p) {}", ""},
    };
    RunNeutral(rows);
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing

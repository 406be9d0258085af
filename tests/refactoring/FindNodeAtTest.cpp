// The element at a caret: one row per construct, with kind, name, classes,
// scope and the text its span covers.
#include "RefactoringTestSupport.h"

#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::refactoring {
namespace {

using testing::CaretCase;
using visitors::FindNodeVisitor;

// Declared names are qualified with the namespace, yet the span covers just the written word:
// `Foo` in namespace A is 'A\Foo' at 'Foo'. The two `run` rows fix the right edge of a name. A
// caret directly after the last letter still belongs to it, whether a parenthesis or a space
// follows.
TEST(FindNodeAtTest, Declarations) {
    // An expectation reads as kind with its flags, name in quotes, owning classes in brackets, an
    // optional scope after "in", and the covered source text after "at". Variable and property
    // names drop the `$`, but their span keeps it. Private members carry +Private, while the
    // protected property has no flag. In the trait rows `hello` belongs to the trait T, and the
    // alias `greet` belongs to C, the class that uses the trait.
    static const CaretCase rows[] = {
        {"class name", u"<?php namespace A; class Fo‸o {}", "Type 'A\\Foo' [] at 'Foo'"},
        {"base class", u"<?php namespace A; class Foo extends B‸ar {}", "Type 'A\\Bar' [] at 'Bar'"},
        {"interface", u"<?php class Foo implements I, J‸ {}", "Type 'J' [] at 'J'"},
        {"function", u"<?php namespace A; function f‸oo() {}", "Function 'A\\foo' [] at 'foo'"},
        {"method after last letter", u"<?php class C { function run‸() {} }", "Method 'run' [C] at 'run'"},
        {"method on the paren", u"<?php class C { function run‸ () {} }", "Method 'run' [C] at 'run'"},
        {"parameter", u"<?php function f(int $co‸unt) {}", "LocalVariable 'count' [] in function f at '$count'"},
        {"parameter type", u"<?php function f(Fo‸o $x) {}", "Type 'Foo' [] at 'Foo'"},
        {"primitive type", u"<?php function f(): str‸ing {}", "Type 'string' [] at 'string'"},
        {"promoted private", u"<?php class C { function __construct(private int $i‸d) {} }",
         "Field+Private 'id' [C] at '$id'"},
        {"property", u"<?php class C { protected int $na‸me = 1; }", "Field 'name' [C] at '$name'"},
        {"private property", u"<?php class C { private $na‸me; }", "Field+Private 'name' [C] at '$name'"},
        {"class constant", u"<?php class C { const MA‸X = 1; }", "ClassConstant 'MAX' [C] at 'MAX'"},
        {"enum case", u"<?php enum E { case Re‸d; }", "ClassConstant 'Red' [E] at 'Red'"},
        {"global constant", u"<?php namespace N; const LIM‸IT = 1;", "Constant 'N\\LIMIT' [] at 'LIMIT'"},
        {"trait method in insteadof", u"<?php class C { use T, U { T::he‸llo insteadof U; } }",
         "Method 'hello' [T] at 'hello'"},
        {"insteadof class", u"<?php class C { use T, U { T::hello insteadof U‸; } }", "Type 'U' [C] at 'U'"},
        {"trait alias", u"<?php class C { use T { hello as gre‸et; } }", "Method 'greet' [C] at 'greet'"},
        {"trait method of the one trait", u"<?php class C { use T { hel‸lo as greet; } }",
         "Method 'hello' [T] at 'hello'"},
        {"data provider",
         u"<?php class C { #[\\PHPUnit\\Framework\\Attributes\\DataProvider('pro‸vide')] function t() {} }",
         "Method 'provide' [C] at ''provide''"},
    };
    testing::RunCaretTable(rows);
}

// The same source is searched with aliases resolved and with aliases kept. Resolved, `Foo2`
// becomes A\Foo; kept, it stays Type+Alias 'Foo2' and gains a scope, because an alias means
// something only within its namespace or file.
TEST(FindNodeAtTest, TypesAndAliases) {
    // A plain `use` item is covered as a whole, so a caret in `Bar` still gives the span A\Bar. In
    // a group the name is joined from the prefix and the item, A\C, but the span is the item `C`.
    // `self` on its own names nothing, although `self::run()` in the next table is resolved to C.
    static const CaretCase rows[] = {
        {"alias resolved", u"<?php use A\\Foo as Foo2; new Fo‸o2();", "Type 'A\\Foo' [] at 'Foo2'"},
        {"alias kept", u"<?php namespace N; use A\\Foo as Foo2; new Fo‸o2();",
         "Type+Alias 'Foo2' [] in namespace N at 'Foo2'", false},
        {"namespace-relative", u"<?php namespace N; new Fo‸o();", "Type 'N\\Foo' [] at 'Foo'"},
        {"self alone", u"<?php class C { function f() { return new sel‸f(); } }", "(none)"},
        {"use item", u"<?php use A\\B‸ar;", "Type 'A\\Bar' [] at 'A\\Bar'"},
        {"use alias resolved", u"<?php use A\\Bar as B‸az;", "Type 'A\\Bar' [] at 'Baz'"},
        {"use alias kept", u"<?php use A\\Bar as B‸az;", "Type+Alias 'Baz' [] in file at 'Baz'", false},
        {"use function", u"<?php use function A\\f‸n;", "Function 'A\\fn' [] at 'A\\fn'"},
        {"use const", u"<?php use const A\\MA‸X;", "Constant 'A\\MAX' [] at 'A\\MAX'"},
        {"group use", u"<?php use A\\{B, C‸};", "Type 'A\\C' [] at 'C'"},
    };
    testing::RunCaretTable(rows);
}

// These rows check which class a member is attributed to. `$this`, `self`, a written class name
// and `new C` each give the owner, while in `a()->b()` the type of the receiver is unknown and the
// class list stays empty. The caret in `h(‸$a)` touches both the parenthesis and the variable, and
// the variable has to win over the call.
TEST(FindNodeAtTest, CallsAndMembers) {
    // An unqualified call in a namespace gets the namespaced name plus the SimpleName flag,
    // because PHP falls back to the global function at run time: `strlen` in N is N\strlen. With a
    // leading backslash, or in global code, there is no second candidate and so no flag. Strings
    // passed to `constant` and `defined` are split at `::`, with the class before it and the
    // constant after it; nothing after it gives an empty name. The same kind of string passed to
    // `strlen` is plain text.
    static const CaretCase rows[] = {
        {"function call", u"<?php namespace N; \\strl‸en('a');", "Function 'strlen' [] at '\\strlen'"},
        {"call with fallback", u"<?php namespace N; strl‸en('a');", "Function+SimpleName 'N\\strlen' [] at 'strlen'"},
        {"global call", u"<?php strl‸en('a');", "Function 'strlen' [] at 'strlen'"},
        {"method call", u"<?php class C { function f() { $this->ru‸n(); } }", "Method 'run' [C] at 'run'"},
        {"first argument", u"<?php function f($a) { g($a)->h(‸$a); }", "LocalVariable 'a' [] in function f at '$a'"},
        {"static call", u"<?php A::ru‸n();", "Method 'run' [A] at 'run'"},
        {"static call on self", u"<?php class C { function f() { self::ru‸n(); } }", "Method 'run' [C] at 'run'"},
        {"static field", u"<?php A::$cou‸nt;", "Field 'count' [A] at '$count'"},
        {"class constant use", u"<?php A::MA‸X;", "ClassConstant 'MAX' [A] at 'MAX'"},
        {"property use", u"<?php class C { function f() { $this->na‸me; } }", "Field 'name' [C] at 'name'"},
        {"property of new", u"<?php (new C)->na‸me;", "Field 'name' [C] at 'name'"},
        {"chain inner call", u"<?php a()->b‸()->c();", "Method 'b' [] at 'b'"},
        {"constant use", u"<?php namespace N; echo PHP_E‸OL;", "Constant+SimpleName 'N\\PHP_EOL' [] at 'PHP_EOL'"},
        {"magic constant", u"<?php echo __LI‸NE__;", "Constant '__LINE__' [] at '__LINE__'"},
        {"define string", u"<?php define('LI‸MIT', 1);", "Constant 'LIMIT' [] at 'LIMIT'"},
        {"defined class constant", u"<?php defined('A::‸');", "ClassConstant '' [A] at ''"},
        {"constant class part", u"<?php constant('A\\‸B::C');", "Type 'A\\B' [] at 'A\\B'"},
        {"constant member part", u"<?php constant('A\\B::‸C');", "ClassConstant 'C' [A\\B] at 'C'"},
        {"strlen string", u"<?php strlen('A::‸B');", "(none)"},
    };
    testing::RunCaretTable(rows);
}

// The scope decides whether two variables with one name are the same variable. A closure opens a
// scope of its own, but a variable listed in `use` is reported in the function it was captured
// from, so that both occurrences agree. An arrow function shares the outer scope.
TEST(FindNodeAtTest, Variables) {
    // With `use ($x)` the inner `$x` is scoped to function f, whereas an uncaptured `$y` is scoped
    // to closure@1. Captured from global code, the variable stays a GlobalVariable.
    // `$GLOBALS['counter']` and a `global` statement lead to global variables from inside a
    // function as well. For `${'v'}` the name is v, but the span covers the whole braced form.
    static const CaretCase rows[] = {
        {"local", u"<?php function f() { $x = 1; $‸x; }", "LocalVariable 'x' [] in function f at '$x'"},
        {"global code", u"<?php $‸x = 1;", "GlobalVariable 'x' [] at '$x'"},
        {"this", u"<?php class C { function f() { $th‸is; } }", "ThisVariable 'this' [] in class C at '$this'"},
        {"superglobal", u"<?php function f() { $_G‸ET; }", "GlobalVariable '_GET' [] at '$_GET'"},
        {"global statement", u"<?php function f() { global $g; $‸g; }", "GlobalVariable 'g' [] at '$g'"},
        {"closure use", u"<?php function f() { $x = 1; $c = function () use ($x) { $‸x; }; }",
         "LocalVariable 'x' [] in function f at '$x'"},
        {"use list item", u"<?php function f() { $x = 1; $c = function () use ($‸x) {}; }",
         "LocalVariable 'x' [] in function f at '$x'"},
        {"closure own local", u"<?php function f() { $c = function () { $‸y; }; }",
         "LocalVariable 'y' [] in closure@1 at '$y'"},
        {"closure parameter", u"<?php function f() { $c = function ($p) { $‸p; }; }",
         "LocalVariable 'p' [] in closure@1 at '$p'"},
        {"arrow function", u"<?php function f() { $y = 1; $c = fn() => $‸y; }",
         "LocalVariable 'y' [] in function f at '$y'"},
        {"global capture", u"<?php $b = 1; $c = function () use ($b) { $‸b; };", "GlobalVariable 'b' [] at '$b'"},
        {"promoted in constructor", u"<?php class C { function __construct(private $x) { $‸x; } }",
         "Field+Private 'x' [C] at '$x'"},
        {"GLOBALS key", u"<?php function f() { $GLOBALS['cou‸nter']; }", "GlobalVariable 'counter' [] at ''counter''"},
        {"static variable", u"<?php function f() { static $cou‸nt = 0; }",
         "LocalVariable 'count' [] in function f at '$count'"},
        {"braced name", u"<?php function f() { ${'‸v'}; }", "LocalVariable 'v' [] in function f at '${'v'}'"},
    };
    testing::RunCaretTable(rows);
}

// A keyword is tied to the statement it controls or leaves, so that related keywords share one
// scope. Both `do` and its closing `while` report while@1, and `catch` and `finally` report the
// try they belong to. A jump with no loop around it has no target and names nothing.
TEST(FindNodeAtTest, Keywords) {
    // `break 2` counts outwards past the foreach and lands on the switch. `continue` passes over
    // the enclosing switch and reports the while. In the "else if" row the caret is on the second
    // line, yet the scope is still if@1, that of the first `if` in the chain. A label and the
    // `goto` that names it give the same name and scope.
    static const CaretCase rows[] = {
        {"break 2 to switch", u"<?php switch ($a) { case 1: foreach ($b as $c) { br‸eak 2; } }",
         "Keyword 'break' [] in switch@1 at 'break'"},
        {"break to loop", u"<?php foreach ($b as $c) { br‸eak; }", "Keyword 'break' [] in foreach@1 at 'break'"},
        {"continue in function", u"<?php function f() { cont‸inue; }", "(none)"},
        {"continue skips switch", u"<?php while (1) { switch (1) { case 1: cont‸inue; } }",
         "Keyword 'continue' [] in while@1 at 'continue'"},
        {"else if", u"<?php if ($a) {\n} else i‸f ($b) {\n}", "Keyword 'if' [] in if@1 at 'if'"},
        {"elseif", u"<?php if ($a) {} elsei‸f ($b) {}", "Keyword 'elseif' [] in if@1 at 'elseif'"},
        {"else", u"<?php if ($a) {} el‸se {}", "Keyword 'else' [] in if@1 at 'else'"},
        {"endif", u"<?php if ($a): echo 1; end‸if;", "Keyword 'endif' [] in if@1 at 'endif'"},
        {"echo", u"<?php ec‸ho $a;", "Keyword 'echo' [] at 'echo'"},
        {"short echo", u"<?‸= $a ?>", "(none)"},
        {"return", u"<?php function f() { ret‸urn 1; }", "Keyword 'return' [] in function f at 'return'"},
        {"try", u"<?php t‸ry {} catch (E $e) {}", "Keyword 'try' [] in try@1 at 'try'"},
        {"catch", u"<?php try {} cat‸ch (E $e) {}", "Keyword 'catch' [] in try@1 at 'catch'"},
        {"finally", u"<?php try {} finall‸y {}", "Keyword 'finally' [] in try@1 at 'finally'"},
        {"foreach", u"<?php forea‸ch ($a as $b) {}", "Keyword 'foreach' [] in foreach@1 at 'foreach'"},
        {"endforeach", u"<?php foreach ($a as $b): endfore‸ach;",
         "Keyword 'endforeach' [] in foreach@1 at 'endforeach'"},
        {"for", u"<?php f‸or (;;) {}", "Keyword 'for' [] in for@1 at 'for'"},
        {"endwhile", u"<?php while (1): endwh‸ile;", "Keyword 'endwhile' [] in while@1 at 'endwhile'"},
        {"do", u"<?php d‸o {} while (1);", "Keyword 'do' [] in while@1 at 'do'"},
        {"do while", u"<?php do {} whi‸le (1);", "Keyword 'while' [] in while@1 at 'while'"},
        {"switch", u"<?php swi‸tch (1) {}", "Keyword 'switch' [] in switch@1 at 'switch'"},
        {"endswitch", u"<?php switch (1): endswit‸ch;", "Keyword 'endswitch' [] in switch@1 at 'endswitch'"},
        {"case", u"<?php switch (1) { ca‸se 1: }", "Keyword 'case' [] in switch@1 at 'case'"},
        {"default", u"<?php switch (1) { defau‸lt: }", "Keyword 'default' [] in switch@1 at 'default'"},
        {"yield", u"<?php function g() { yi‸eld 1; }", "Keyword 'yield' [] in function g at 'yield'"},
        {"label", u"<?php function f() { st‸art: goto start; }", "Label 'start' [] in function f at 'start'"},
        {"goto", u"<?php function f() { start: goto sta‸rt; }", "Label 'start' [] in function f at 'start'"},
    };
    testing::RunCaretTable(rows);
}

// In the whitespace row there are spaces on both sides of the caret. This matters because a caret
// that touches a name, even at its end, would find that name.
TEST(FindNodeAtTest, NothingOnWhitespaceOrComments) {
    static const CaretCase rows[] = {
        {"whitespace", u"<?php $a = 1;  ‸  $b = 2;", "(none)"},
        {"line comment", u"<?php // a c‸omment\n$a = 1;", "(none)"},
        {"block comment", u"<?php /* Fo‸o */ $a = 1;", "(none)"},
    };
    testing::RunCaretTable(rows);
}

// The label of a named argument is resolved through the called function to the parameter it fills,
// so the scope is the callee and not the place of the call. The span has no `$`, since the label
// is written without one.
TEST(FindNodeAtTest, NamedArguments) {
    // For `new C` the label belongs to the constructor, which may be inherited: with `C extends B`
    // the parameter of B's constructor is found. A promoted parameter is reported as the private
    // field instead. For the library function `str_repeat` the result is nothing.
    static const CaretCase rows[] = {
        {"source function", u"<?php function f($limit) {} f(lim‸it: 3);",
         "LocalVariable 'limit' [] in function f at 'limit'"},
        {"library function", u"<?php str_repeat(ti‸mes: 3, string: 'a');", "(none)"},
        {"method", u"<?php class C { function m($n) {} } (new C)->m(‸n: 1);",
         "LocalVariable 'n' [] in method m at 'n'"},
        {"constructor", u"<?php class C { function __construct($size) {} } new C(si‸ze: 1);",
         "LocalVariable 'size' [] in method __construct at 'size'"},
        {"promoted constructor parameter", u"<?php class C { function __construct(private $size) {} } new C(si‸ze: 1);",
         "Field+Private 'size' [C] at 'size'"},
        {"inherited constructor",
         u"<?php class B { function __construct($size) {} } class C extends B {} new C(si‸ze: 1);",
         "LocalVariable 'size' [] in method __construct at 'size'"},
    };
    testing::RunCaretTable(rows);
}

// The owner of `run` is an anonymous class, whose generated name contains U+0000. Handling that
// name as a null-terminated string anywhere on the way would cut it short, so the name is obtained
// twice, from the caret and from the declaration, and compared at full length.
TEST(FindNodeAtTest, AnonymousClassNamesKeepTheirNulCharacter) {
    auto file = testing::ParseWithCaret(u"<?php $o = new class { function ru\u2038n() {} };");
    auto found = FindNodeVisitor::FindNodeAt(file.File, file.Caret, nullptr, true);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->TypeNameList().size(), 1u);
    const std::u16string owner = found->TypeNameList().front().ToString();
    EXPECT_NE(owner.find(u'\0'), std::u16string::npos) << "the generated name holds U+0000";
    EXPECT_NE(owner.find(u"/test/caret.php"), std::u16string::npos) << "and goes on past it";

    // A record made from the declaration names it in full.
    using namespace syntax::ast;
    // The casts go down from the statement through the assignment and the `new` expression to the
    // type reference. Each step hands null on to the next, so a tree of another shape ends at the
    // assertion below instead of dereferencing a null pointer.
    auto* statement = NodeCast<ExpressionStmt>(file.File->Root().Statements().front());
    auto* assignment = NodeCast<ValueAssignEx>(statement ? statement->Expression() : nullptr);
    auto* created = NodeCast<NewEx>(assignment ? assignment->RValue() : nullptr);
    auto* anonymous = NodeCast<AnonymousTypeRef>(created ? created->ClassNameRef() : nullptr);
    ASSERT_TRUE(anonymous && anonymous->Declaration());
    implementation::NodeInfo info(file.File, *anonymous->Declaration());
    // Comparing the strings includes the units after U+0000, because their length is stored and
    // not found by a terminator.
    EXPECT_EQ(info.ElementName(), owner);
    EXPECT_EQ(info.NodeKind(), ::quorvale::languageserver::protocol::NodeKind::Type);
}

// The handler is written out because the test needs the exception object to read its parameter
// name. An exception of another type is not caught here and fails the test.
TEST(FindNodeAtTest, AnAbsentFileIsAnArgumentError) {
    try {
        FindNodeVisitor::FindNodeAt(nullptr, 0, nullptr, true);
        // Reached only if the call returns normally. By default FAIL records the failure and
        // returns from the test, so the handler below plays no part in it.
        FAIL() << "no error";
    } catch (const ArgumentNullException& error) {
        EXPECT_EQ(error.ParamName(), "GlobalCodeNode");
    }
}

} // namespace
} // namespace quorvale::php::refactoring

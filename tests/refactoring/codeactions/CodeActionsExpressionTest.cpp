#include "refactoring/codeactions/CodeActionsTestSupport.h"

#include <gtest/gtest.h>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

TEST(CodeActionsExpressionTest, ShortArraySyntax) {
    static constexpr ActionRow rows[] = {
        {"already short", u"$x = [1, ‸2];", ""},
        {"caret inside, away from keyword and end", u"$x = array(1, ‸2);", ""},
        {"caret on the keyword", u"$x = ar‸ray(1, 2);",
         "Short array syntax [] | ShortArraySyntax | refactor | array(1, 2) => $x = [1, 2];"},
        {"caret just after the parenthesis", u"$x = array(1, 2)‸;",
         "Short array syntax [] | ShortArraySyntax | refactor | array(1, 2) => $x = [1, 2];"},
        {"empty", u"$x = ‸array();", "Short array syntax [] | ShortArraySyntax | refactor | array() => $x = [];"},
        {"space and comment stay before the bracket", u"$x = ‸array /* c */ (1);",
         "Short array syntax [] | ShortArraySyntax | refactor | array /* c */ (1) => $x =  /* c */ [1];"},
        {"list", u"‸list($a, $b) = $x;",
         "Short array syntax [] | ShortArraySyntax | refactor | list($a, $b) => [$a, $b] = $x;"},
        // Mend: short destructuring needs 7.1, and one destructuring never
        // mixes list() with [].
        {"list below 7.1", u"‸list($a, $b) = $x;", "", u"7.0"},
        {"array at 7.0", u"‸array(1);", "Short array syntax [] | ShortArraySyntax | refactor | array(1) => [1];",
         u"7.0"},
        {"outer list of a nested long list", u"‸list($a, list($b)) = $x;", ""},
        {"inner list once the outer one is short", u"[$a, ‸list($b)] = $x;",
         "Short array syntax [] | ShortArraySyntax | refactor | list($b) => [$a, [$b]] = $x;"},
    };
    RunActionTable(rows);
}

TEST(CodeActionsExpressionTest, CallableSyntax) {
    static constexpr ActionRow rows[] = {
        {"forwarding function", u"$f = ‸fn($x) => strlen($x);",
         "Convert to callable syntax | ReplaceWithCallableSyntax | refactor.inline | fn($x) => strlen($x) => "
         "$f = strlen(...);"},
        {"method of $this", u"$f = ‸fn($a, $b) => $this->cmp($a, $b);",
         "Convert to callable syntax | ReplaceWithCallableSyntax | refactor.inline | fn($a, $b) => $this->cmp($a, "
         "$b) => $f = $this->cmp(...);"},
        {"static method", u"$f = ‸fn($a) => A::make($a);",
         "Convert to callable syntax | ReplaceWithCallableSyntax | refactor.inline | fn($a) => A::make($a) => $f = "
         "A::make(...);"},
        {"extra argument", u"$f = ‸fn($x) => foo($x, 1);", ""},
        {"swapped arguments", u"$f = ‸fn($x, $y) => foo($y, $x);", ""},
        {"already callable", u"$f = ‸fn($x) => foo(...);", ""},
        {"level 8.0", u"$f = ‸fn($x) => foo($x);", "", u"8.0"},
        {"level 8.1", u"$f = ‸fn($x) => foo($x);",
         "Convert to callable syntax | ReplaceWithCallableSyntax | refactor.inline | fn($x) => foo($x) => $f = "
         "foo(...);",
         u"8.1"},
        // Mend: the receiver would be evaluated once, when the callable is made.
        {"receiver is a call", u"$f = ‸fn($x) => $this->repo()->find($x);", ""},
        {"receiver is a property", u"$f = ‸fn($x) => $this->repo->find($x);", ""},
        {"receiver is a parameter", u"$f = ‸fn($o) => $o->m($o);", ""},
        {"called parameter", u"$f = ‸fn($g) => $g($g);", ""},
        {"outer variable receiver", u"$f = ‸fn($x) => $repo->find($x);",
         "Convert to callable syntax | ReplaceWithCallableSyntax | refactor.inline | fn($x) => $repo->find($x) => $f "
         "= $repo->find(...);"},
    };
    RunActionTable(rows);
}

TEST(CodeActionsExpressionTest, StringCastCasingAndClassStrings) {
    static constexpr ActionRow rows[] = {
        {"lone variable", u"$s = \"$n‸ame\";",
         "Convert to string cast | ToStringCast | refactor | \"$name\" => $s = (string) $name;"},
        {"property", u"$s = \"$a->b‸\";",
         "Convert to string cast | ToStringCast | refactor | \"$a->b\" => $s = (string) $a->b;"},
        {"two parts", u"$s = \"$a$b‸\";", ""},
        {"braced", u"$s = \"{$a}‸\";", ""},
        // The cast binds less tightly than an offset or `**`.
        {"offset of the string", u"$s = \"$a‸\"[0];",
         "Convert to string cast | ToStringCast | refactor | \"$a\" => $s = ((string) $a)[0];"},
        {"class keyword", u"$c = Foo::CL‸ASS;",
         "Replace with lowercased ::class | LowercaseClassPseudoConst | refactor.inline | CLASS => $c = Foo::class;"},
        {"lower class keyword", u"$c = Foo::cl‸ass;", ""},
        {"magic constant", u"$d = __d‸ir__;",
         "Uppercase magic constant __DIR__ | UppercaseMagicConstant | refactor.inline | __dir__ => $d = __DIR__;"},
        {"upper magic constant", u"$d = __D‸IR__;", ""},
        {"simple name", u"$c = 'Fo‸o';", ""},
        {"leading backslash", u"$c = '\\\\App\\\\Us‸er';", ""},
        {"digit segment", u"$c = 'App\\\\2‸x';", ""},
        {"qualified name", u"$c = 'App\\\\Models\\\\Us‸er';",
         "App\\Models\\User::class | ReplaceWithClassPseudoConst | refactor | 'App\\\\Models\\\\User' => $c = "
         "App\\Models\\User::class;"},
        {"namespace shortens", u"namespace Foo; $c = \"Foo\\\\B‸ar\";",
         "Bar::class | ReplaceWithClassPseudoConst | refactor | \"Foo\\\\Bar\" => namespace Foo; $c = Bar::class;"},
        {"short name is a keyword", u"namespace App; $c = 'App\\\\Li‸st';",
         "\\App\\List::class | ReplaceWithClassPseudoConst | refactor | 'App\\\\List' => namespace App; $c = "
         "\\App\\List::class;"},
        {"short name is static", u"namespace App; $c = 'App\\\\Sta‸tic';",
         "\\App\\Static::class | ReplaceWithClassPseudoConst | refactor | 'App\\\\Static' => namespace App; $c = "
         "\\App\\Static::class;"},
        // Mend: a literal part of an interpolated string is no string of its own.
        {"part of an interpolation", u"$c = \"App\\\\Models\\\\Us‸er$suffix\";", ""},
    };
    RunActionTable(rows);
}

TEST(CodeActionsExpressionTest, CompoundAssignmentsAndIncrements) {
    static constexpr ActionRow rows[] = {
        {"increment statement", u"$i = 0; ‸$i = $i + 1;",
         "Simplify with ++ | SimplifyWithIncDec | refactor.inline | $i = $i + 1 => $i = 0; $i++;\n"
         "Simplify with += | SimplifyWithCompoundAssign | refactor.inline | $i = $i + 1 => $i = 0; $i += 1;"},
        {"decrement as a value", u"$i = 5; foo(‸$i = $i - 1);",
         "Simplify with -- | SimplifyWithIncDec | refactor.inline | $i = $i - 1 => $i = 5; foo(--$i);\n"
         "Simplify with -= | SimplifyWithCompoundAssign | refactor.inline | $i = $i - 1 => $i = 5; foo($i -= 1);"},
        {"for step", u"for ($i = 0; $i < 3; ‸$i = $i + 1) {}",
         "Simplify with ++ | SimplifyWithIncDec | refactor.inline | $i = $i + 1 => for ($i = 0; $i < 3; $i++) {}\n"
         "Simplify with += | SimplifyWithCompoundAssign | refactor.inline | $i = $i + 1 => for ($i = 0; $i < 3; $i "
         "+= 1) {}"},
        {"reversed operands", u"‸$i = 1 + $i;", ""},
        {"concatenation", u"‸$s = $s . 'x';",
         "Simplify with .= | SimplifyWithCompoundAssign | refactor.inline | $s = $s . 'x' => $s .= 'x';"},
        {"coalesce", u"‸$s = $s ?? 'x';",
         "Simplify with ?\?= | SimplifyWithCompoundAssign | refactor.inline | $s = $s ?? 'x' => $s ?\?= 'x';"},
        {"power and shift", u"‸$p = $p ** 2 << 1;", ""},
        {"shift", u"‸$p = $p << 2;",
         "Simplify with <<= | SimplifyWithCompoundAssign | refactor.inline | $p = $p << 2 => $p <<= 2;"},
        // Mend: `??=` came with 7.4.
        {"coalesce below 7.4", u"‸$s = $s ?? 'x';", "", u"7.3"},
        // Mend: the target is read twice before, once after.
        {"target with a call", u"‸$a[f()] = $a[f()] + 1;", ""},
        {"target with an increment", u"‸$a[$i++] = $a[$i++] . 'x';", ""},
        {"destructuring target", u"‸[$a] = [$a] + [1];", ""},
        // Mend: `++` is no `+ 1` on null, bools and strings.
        {"unknown type keeps only +=", u"function f($x) { ‸$x = $x + 1; }",
         "Simplify with += | SimplifyWithCompoundAssign | refactor.inline | $x = $x + 1 => function f($x) { $x += 1; "
         "}"},
        {"null keeps only -=", u"$x = null; ‸$x = $x - 1;",
         "Simplify with -= | SimplifyWithCompoundAssign | refactor.inline | $x = $x - 1 => $x = null; $x -= 1;"},
        {"float", u"$x = 1.5; ‸$x = $x + 1;",
         "Simplify with ++ | SimplifyWithIncDec | refactor.inline | $x = $x + 1 => $x = 1.5; $x++;\n"
         "Simplify with += | SimplifyWithCompoundAssign | refactor.inline | $x = $x + 1 => $x = 1.5; $x += 1;"},
        {"typed int parameter", u"function f(int $x) { ‸$x = $x + 1; }",
         "Simplify with ++ | SimplifyWithIncDec | refactor.inline | $x = $x + 1 => function f(int $x) { $x++; }\n"
         "Simplify with += | SimplifyWithCompoundAssign | refactor.inline | $x = $x + 1 => function f(int $x) { $x "
         "+= 1; }"},
    };
    RunActionTable(rows);
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing

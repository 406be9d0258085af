// One space or none between the tokens of a line, by the spacing settings.
// Inputs are written with the line structure the output keeps, so only the
// spaces inside lines change.
#include "FormatterCases.h"

namespace quorvale::testing::formatter {
namespace {

using php::formatter::settings::CodeStyle;
using php::formatter::settings::KnownSettings;

// Each row gives a description, the input, the settings to override and the expected output; a row
// may add a code style and the language features. With {} a row pins the default. Several rows for
// a setting feed in text already spaced as the default wants it, so the change comes from that
// setting alone: "f($a);" turns into "f ($a);" through SpaceBeforeParenthesesInCalls.
TEST(SpacingTest, AssignmentsCallsAndCasts) {
    // Several rows turn on a token's neighbours. The & stays on the side where the source puts it:
    // "= & $b" becomes "= &$b", but "=&$b" becomes "=& $b". The "=" of declare stays tight
    // although an assignment's gets spaces. An empty condition in a for header comes out as "; ;".
    // Member names spelled like keywords, as in "->instanceof(" or "X::AND", must not pick up the
    // spaces of the operator. The (void) rows ask for PhpLevel85 because that cast is PHP 8.5
    // syntax.
    RunStyledCases({
        {"no spaces around =", u"<?php\n$a=1;\n", {}, u"<?php\n$a = 1;\n"},
        {"two spaces on each side of =", u"<?php\n$a  =  1;\n", {}, u"<?php\n$a = 1;\n"},
        {"call spaces go, one after each comma", u"<?php\nf ( $a , $b );\nf( );\n", {}, u"<?php\nf($a, $b);\nf();\n"},
        {"SpaceWithinCallParens; an empty list keeps ()",
         u"<?php\nf($a,$b);\nf( );\nnew A($x);\nnew A();\n",
         {Set(KnownSettings::SpaceWithinCallParens, true)},
         u"<?php\nf( $a, $b );\nf();\nnew A( $x );\nnew A();\n"},
        {"SpaceBeforeParenthesesInCalls",
         u"<?php\nf($a);\n",
         {Set(KnownSettings::SpaceBeforeParenthesesInCalls, true)},
         u"<?php\nf ($a);\n"},
        {"eval, isset, empty and exit take their parentheses as calls do",
         u"<?php\neval ($a);\n$b = isset ($c) || empty ($d);\nexit ($e);\n",
         {},
         u"<?php\neval($a);\n$b = isset($c) || empty($d);\nexit($e);\n"},
        {"keywords as member names take no spaces",
         u"<?php\n$a->instanceof($b);\n$c = $d?->list;\nf(X::AND, Y::class);\n",
         {},
         u"<?php\n$a->instanceof($b);\n$c = $d?->list;\nf(X::AND, Y::class);\n"},
        {"a comma or semicolon right after a comment",
         u"<?php\nf(true /* x */, $y);\ng($v) /* c */;\n",
         {},
         u"<?php\nf(true /* x */, $y);\ng($v) /* c */;\n"},
        {"eval with SpaceBeforeParenthesesInCalls",
         u"<?php\neval($a);\n",
         {Set(KnownSettings::SpaceBeforeParenthesesInCalls, true)},
         u"<?php\neval ($a);\n"},
        {"concatenation gets spaces", u"<?php\n$c=$b.$d;\n", {}, u"<?php\n$c = $b . $d;\n"},
        {"concatenation without spaces",
         u"<?php\n$c = $b . $d;\n",
         {Set(KnownSettings::SpaceAroundConcatenation, false)},
         u"<?php\n$c = $b.$d;\n"},
        {"a space after a cast", u"<?php\n$e=(int)$f;\n", {}, u"<?php\n$e = (int) $f;\n"},
        {"no space after a cast",
         u"<?php\n$e = (int) $f;\n",
         {Set(KnownSettings::SpaceAfterCast, false)},
         u"<?php\n$e = (int)$f;\n"},
        {"the (void) cast spaced as the other casts",
         u"<?php\n(void)f();\n( void )$a = 1;\nfor ((void)f();; (void)  g()) {\n}\n",
         {},
         u"<?php\n(void) f();\n(void) $a = 1;\nfor ((void) f(); ; (void) g()) {\n}\n",
         std::nullopt,
         php::syntax::LanguageFeatures::PhpLevel85},
        {"the (void) cast without a space",
         u"<?php\n(void) f();\n",
         {Set(KnownSettings::SpaceAfterCast, false)},
         u"<?php\n(void)f();\n",
         std::nullopt,
         php::syntax::LanguageFeatures::PhpLevel85},
        {"unary not", u"<?php\n$x = ! $a;\n", {}, u"<?php\n$x = !$a;\n"},
        {"SpaceAfterUnaryNot",
         u"<?php\n$x = !$a;\n",
         {Set(KnownSettings::SpaceAfterUnaryNot, true)},
         u"<?php\n$x = ! $a;\n"},
        {"by-reference assignment written = &",
         u"<?php\n$a = &$b;\n$a = & $b;\n",
         {},
         u"<?php\n$a = &$b;\n$a = &$b;\n"},
        {"by-reference assignment written =&", u"<?php\n$a =&$b;\n", {}, u"<?php\n$a =& $b;\n"},
        {"class before a comma, a parenthesis and a bracket",
         u"<?php\nf(A::class , B::class );\n$x = [A::class ];\n",
         {},
         u"<?php\nf(A::class, B::class);\n$x = [A::class];\n"},
        {"declare keeps = without spaces",
         u"<?php\ndeclare (ticks = 1);\ndeclare(strict_types=1);\n",
         {},
         u"<?php\ndeclare(ticks=1);\ndeclare(strict_types=1);\n"},
        {"ternary, short ternary and coalescing",
         u"<?php\n$a=$b?$c:$d;\n$a=$b?:$c;\n$a=$b??$c;\n",
         {},
         u"<?php\n$a = $b ? $c : $d;\n$a = $b ?: $c;\n$a = $b ?? $c;\n"},
        {"named arguments and spreads", u"<?php\n$x=f(a:1,...$r);\n", {}, u"<?php\n$x = f(a: 1, ...$r);\n"},
    });
}

// The spaces before ( and before { are decided separately: with
// SpaceBeforeParenthesesInControlStatements off, "if ($a){" becomes "if($a) {", losing one space
// and gaining the other. The within-parentheses settings pad only the inner sides, so the spaces
// outside stay as they are by default.
TEST(SpacingTest, ControlStatementsAndBraces) {
    // ElseOnNewLine and CatchOnNewLine are off, and DeclCompactEmptyBody is on, to hold "} else",
    // "} catch" and "{}" on one line. With a line break in those places there would be no space
    // left to compare.
    RunStyledCases({
        {"if gets a space before ( and before {", u"<?php\nif($a){\n}\n", {}, u"<?php\nif ($a) {\n}\n"},
        {"SpaceBeforeParenthesesInControlStatements off keeps only the one before {",
         u"<?php\nif ($a){\n}\nelseif ($b){\n}\nwhile ($c){\n}\n",
         {Set(KnownSettings::SpaceBeforeParenthesesInControlStatements, false)},
         u"<?php\nif($a) {\n}\nelseif($b) {\n}\nwhile($c) {\n}\n"},
        {"spaces within if and while parentheses",
         u"<?php\nif($a){\n}\nwhile($x){\n}\n",
         {Set(KnownSettings::SpaceWithinIfParens, true), Set(KnownSettings::SpaceWithinWhileParens, true)},
         u"<?php\nif ( $a ) {\n}\nwhile ( $x ) {\n}\n"},
        {"} else {",
         u"<?php\nif ($a) {\n}else{\n}\n",
         {Set(KnownSettings::ElseOnNewLine, false)},
         u"<?php\nif ($a) {\n} else {\n}\n"},
        {"do-while and instanceof",
         u"<?php\ndo{\n}while($a);\nif($a instanceof B){\n}\n",
         {},
         u"<?php\ndo {\n} while ($a);\nif ($a instanceof B) {\n}\n"},
        {"a catch of two types",
         u"<?php\ntry{\n}catch(A|B $e){\n}\n",
         {Set(KnownSettings::CatchOnNewLine, false)},
         u"<?php\ntry {\n} catch (A | B $e) {\n}\n"},
        {"SpaceBeforeColonInControlStatements",
         u"<?php\nif ($a):\nendif;\n",
         {Set(KnownSettings::SpaceBeforeColonInControlStatements, true)},
         u"<?php\nif ($a) :\nendif;\n"},
        {"an empty function body stays {}",
         u"<?php\nfunction f(){}\n",
         {Set(KnownSettings::DeclCompactEmptyBody, true)},
         u"<?php\nfunction f() {}\n"},
    });
}

// What stands before ( decides its default space: none after a declared name, as in "function
// f($a)", one after the function keyword of a closure, as in "function ($a)", and none after fn.
// Named declarations and arrow functions each have their own setting to add the space.
TEST(SpacingTest, DeclarationsAndClosures) {
    // In a parameter, & and ... cling to the variable, one space after the type: "int &$w", "int
    // ...$y". The ? of a nullable type clings to the type, unlike the ? of a ternary. The colon of
    // a return type has no space before it and one after, so "):?string" becomes "): ?string".
    RunStyledCases({
        {"declaration loses the space before (, a closure keeps one after function",
         u"<?php\nfunction f ($a)\n{\n}\n$f = function($a) {\n};\n$g = function() {\n};\n",
         {},
         u"<?php\nfunction f($a)\n{\n}\n$f = function ($a) {\n};\n$g = function () {\n};\n"},
        {"SpaceBeforeParenthesesInDeclarations",
         u"<?php\nfunction f($a)\n{\n}\n",
         {Set(KnownSettings::SpaceBeforeParenthesesInDeclarations, true)},
         u"<?php\nfunction f ($a)\n{\n}\n"},
        {"SpaceWithinDeclParens, not for an empty list",
         u"<?php\nfunction f($a)\n{\n}\nfunction g()\n{\n}\n",
         {Set(KnownSettings::SpaceWithinDeclParens, true)},
         u"<?php\nfunction f( $a )\n{\n}\nfunction g()\n{\n}\n"},
        {"fn loses its space before (", u"<?php\n$g = fn ($a) => $a;\n", {}, u"<?php\n$g = fn($a) => $a;\n"},
        {"SpaceBeforeParenthesesInArrowFunctions",
         u"<?php\n$g = fn($a) => $a;\n",
         {Set(KnownSettings::SpaceBeforeParenthesesInArrowFunctions, true)},
         u"<?php\n$g = fn ($a) => $a;\n"},
        {"types, nullable types, variadics, references and return types",
         u"<?php\nfunction f(?int $x,int ...$y,&$z,int &$w):?string\n{\n}\n",
         {},
         u"<?php\nfunction f(?int $x, int ...$y, &$z, int &$w): ?string\n{\n}\n"},
        {"closure use and a static arrow function",
         u"<?php\n$f=function($x)use($y){\n};\n$x=static fn(int $a):int=>$a*2;\n",
         {},
         u"<?php\n$f = function ($x) use ($y) {\n};\n$x = static fn(int $a): int => $a * 2;\n"},
    });
}

// The gap before a line comment is left as the source has it, two spaces or none, although the
// same double space around "=" would shrink to one.
TEST(SpacingTest, CommentsKeepTheirSpaces) {
    RunStyledCases({
        {"two spaces before a line comment stay", u"<?php\n$a = 1;  // c\n", {}, u"<?php\n$a = 1;  // c\n"},
        {"no space before a line comment stays none", u"<?php\n$a = 1;// c\n", {}, u"<?php\n$a = 1;// c\n"},
        {"a space after a block comment", u"<?php\nf(/* a */$b);\n", {}, u"<?php\nf(/* a */ $b);\n"},
    });
}

// Three kinds of bracket pair are told apart: a literal index such as [0], an expression index
// such as [$b], and an empty pair. Each setting pads one kind of index, and neither opens up the
// empty pair of "$a[]".
TEST(SpacingTest, BracketsAroundIndexes) {
    // Both kinds of index share one input line, so a setting that reached the wrong kind would
    // show: from "$a[$b] + $a[0]", SpaceWithinBrackets gives "$a[$b] + $a[ 0 ]" and
    // SpaceWithinBracketsAroundExpression gives "$a[ $b ] + $a[0]".
    RunStyledCases({
        {"defaults: no spaces",
         u"<?php\n$x = $a[ $b ] + $a[ 0 ];\n$a[ ] = 1;\n",
         {},
         u"<?php\n$x = $a[$b] + $a[0];\n$a[] = 1;\n"},
        {"SpaceWithinBrackets spaces literal indexes only",
         u"<?php\n$x = $a[$b] + $a[0];\n$a[] = 1;\n",
         {Set(KnownSettings::SpaceWithinBrackets, true)},
         u"<?php\n$x = $a[$b] + $a[ 0 ];\n$a[] = 1;\n"},
        {"SpaceWithinBracketsAroundExpression spaces expression indexes; [] stays",
         u"<?php\n$x = $a[$b] + $a[0];\n$a[] = 1;\n$y = [];\n",
         {Set(KnownSettings::SpaceWithinBracketsAroundExpression, true)},
         u"<?php\n$x = $a[ $b ] + $a[0];\n$a[] = 1;\n$y = [];\n"},
    });
}

// The index of an interpolation without braces is read by the string's own
// rules: a space there ends the variable and breaks the parse.
TEST(SpacingTest, SimpleInterpolationGetsNoSpaces) {
    // Each string holds the same index bare and in braces. Inside braces it is ordinary PHP code
    // and takes the usual spaces, while the bare one beside it must come back unchanged. Spacing
    // therefore can't be switched off for a whole string; it depends on the form of each
    // interpolation.
    RunStyledCases({
        {"WordPress style in a double-quoted string",
         u"<?php\n$s = \"$a[$b] {$a[$b]} ${a} $a[0] $a->b\";\n",
         {},
         u"<?php\n$s = \"$a[$b] {$a[ $b ]} ${a} $a[0] $a->b\";\n",
         CodeStyle::WordPress},
        {"WordPress style in a heredoc",
         u"<?php\n$s = <<<EOT\n$a[$b] {$a[$b]}\nEOT;\n",
         {},
         u"<?php\n$s = <<<EOT\n$a[$b] {$a[ $b ]}\nEOT;\n",
         CodeStyle::WordPress},
        {"SpaceWithinBrackets in a string",
         u"<?php\n$s = \"$a[0] {$a[0]}\";\n",
         {Set(KnownSettings::SpaceWithinBrackets, true)},
         u"<?php\n$s = \"$a[0] {$a[ 0 ]}\";\n"},
    });
}

} // namespace
} // namespace quorvale::testing::formatter

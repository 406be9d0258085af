/*
 * Runs tables of PHP snippets against the actions for ternaries, `&&` chains and string
 * concatenation, and checks how floats turn into PHP text. A row gives the snippet with a caret
 * mark and the expected offers, each with the replaced source and the full snippet after applying
 * that one offer; an empty string expects none. The float test calls the conversion directly,
 * because an interpolated number has to read exactly as PHP would print it.
 */
#include "refactoring/codeactions/CodeActionsTestSupport.h"

#include "refactoring/codeactions/implementation/Providers.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

TEST(CodeActionsOperatorsTest, ConditionalExpressions) {
    static constexpr ActionRow rows[] = {
        {"property of a truthy test", u"$r = ‸$x ? $x->y : null;",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $x ? $x->y : null => $r = $x?->y;"},
        {"short ternary", u"$r = ‸$x ? $x : null;",
         "Simplify with ?: | SimplifyWithShortTernaryOperator | refactor.inline | $x ? $x : null => $r = $x ?: null;"},
        {"isset gives ??", u"$r = ‸isset($a) ? $a : 'd';",
         "Simplify with ?? | SimplifyWithNullCoalescingOperator | refactor | isset($a) ? $a : 'd' => $r = $a ?? 'd';"},
        {"isset of two", u"$r = ‸isset($a, $b) ? $a : 'd';", ""},
        {"method after !== null", u"$r = ‸$x !== null ? $x->f($a) : null;",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $x !== null ? $x->f($a) : null => $r = $x?->f($a);"},
        {"method at 7.4", u"$r = ‸$x !== null ? $x->f() : null;", "", u"7.4"},
        {"isset property", u"$r = ‸isset($o) ? $o->p : null;",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | isset($o) ? $o->p : null => $r = $o?->p;"},
        {"null on the left", u"$r = ‸null !== $x ? $x->p : null;", ""},
        // Mend: the tested value is evaluated once after the rewrite.
        {"tested value with a call", u"$r = ‸f() ? f()->p : null;", ""},
        {"short ternary over a call", u"$r = ‸f() ? f() : 0;", ""},
        {"isset over a call index", u"$r = ‸isset($a[f()]) ? $a[f()] : 0;", ""},
        // Operands are parenthesised where the operator needs it.
        {"false branch lower than ??", u"$r = ‸isset($a) ? $a : ($b ?: $c);",
         "Simplify with ?? | SimplifyWithNullCoalescingOperator | refactor | isset($a) ? $a : ($b ?: $c) => $r = $a "
         "?? ($b ?: $c);"},
        {"false branch an assignment", u"$r = ‸isset($a) ? $a : $b = 1;",
         "Simplify with ?? | SimplifyWithNullCoalescingOperator | refactor | isset($a) ? $a : $b = 1 => $r = $a ?? "
         "($b = 1);"},
    };
    RunActionTable(rows);
}

TEST(CodeActionsOperatorsTest, AndChains) {
    // A run is a stretch of links where each one accesses the link before it: `$a && $a->b &&
    // $a->b->c` folds to `$a?->b?->c`. Unrelated links stay outside, as `$a` does in `$a &&
    // $b?->c`. With two runs there are two offers, separated by a newline in the expected text,
    // and each is applied to the original snippet, so the other run is still unfolded there.
    static constexpr ActionRow rows[] = {
        {"one run in a condition", u"if (‸$a && $a->b && $a->b->c) {}",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $a && $a->b && $a->b->c => if ($a?->b?->c) {}"},
        {"run at the end", u"if (‸$a && $b && $b->c) {}",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $b && $b->c => if ($a && $b?->c) {}"},
        {"two runs", u"if (‸$a && $a->b && $c && $c->d) {}",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $a && $a->b => if ($a?->b && $c && $c->d) {}\n"
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $c && $c->d => if ($a && $a->b && $c?->d) {}"},
        {"accesses below the first", u"while (‸$x->a && $x->a->b) {}",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $x->a && $x->a->b => while ($x?->a?->b) {}"},
        {"already null-safe", u"if (‸$a && $a?->b && $a?->b->c) {}",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $a && $a?->b && $a?->b->c => if ($a?->b?->c) {}"},
        {"inner chain in parentheses", u"if ($a && ‸($a->b && $a->b->c)) {}", ""},
        {"method call ends the run", u"if (‸$a && $a->f()) {}",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $a && $a->f() => if ($a?->f()) {}"},
        // Mend: a bool before, the last access's value after.
        {"returned value", u"function f($a) { return ‸$a && $a->b; }", ""},
        {"assigned value", u"$v = ‸$a && $a->b;", ""},
        {"negated", u"$v = !(‸$a && $a->b);",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $a && $a->b => $v = !($a?->b);"},
        {"bool cast", u"$v = (bool) (‸$a && $a->b);",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $a && $a->b => $v = (bool) ($a?->b);"},
        {"ternary condition", u"$v = ‸$a && $a->b ? 1 : 2;",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $a && $a->b => $v = $a?->b ? 1 : 2;"},
        {"part of a longer chain", u"$v = ‸$a && $a->b && $c;",
         "Simplify with ?-> | SimplifyWithNullSafe | refactor | $a && $a->b => $v = $a?->b && $c;"},
        // Mend: the prefix is evaluated once after the rewrite.
        {"prefix with a call", u"if (‸f() && f()->b) {}", ""},
        // `?->` came with 8.0.
        {"level 7.4", u"if (‸$a && $a->b) {}", "", u"7.4"},
        {"logical or", u"if (‸$a || $a->b) {}", ""},
    };
    // Context decides whether an offer is right. With `$a->b` holding 5, `$a && $a->b` yields true
    // but `$a?->b` yields 5. That makes no difference to an if, a negation, a bool cast, a ternary
    // condition or a further `&&`, but it would change a returned or assigned value.
    RunActionTable(rows);
}

TEST(CodeActionsOperatorsTest, StringInterpolation) {
    // The short form `$b` is used where the next character cannot extend it, as before `-y`;
    // before a letter, `_`, `[`, an arrow or a non-ASCII character it becomes `{$b}`. An opening
    // brace in front forces braces as well, since `{$` would start an interpolation. Constants are
    // folded to their string value: true gives 1, while false and null give nothing.
    static constexpr ActionRow rows[] = {
        {"literals around a variable", u"$s = ‸'a' . $b . 'c';",
         "Convert to string interpolation | ToStringInterpolation | refactor | 'a' . $b . 'c' => $s = \"a{$b}c\";"},
        {"dash after", u"$s = ‸'x' . $b . '-y';",
         "Convert to string interpolation | ToStringInterpolation | refactor | 'x' . $b . '-y' => $s = \"x$b-y\";"},
        {"property and item", u"$s = ‸$o->p . ' ' . $arr[2];",
         "Convert to string interpolation | ToStringInterpolation | refactor | $o->p . ' ' . $arr[2] => $s = "
         "\"{$o->p} $arr[2]\";"},
        {"constant", u"$s = ‸\"id: $id\" . PHP_EOL;", ""},
        {"numbers and bools", u"$s = ‸'n=' . 1.5 . ' ' . true;",
         "Convert to string interpolation | ToStringInterpolation | refactor | 'n=' . 1.5 . ' ' . true => $s = \"n=1.5 "
         "1\";"},
        {"parenthesised part", u"$s = ‸'a' . ('b' . $c);",
         "Convert to string interpolation | ToStringInterpolation | refactor | 'a' . ('b' . $c) => $s = \"ab$c\";"},
        {"two variables", u"$s = ‸$a . $b;",
         "Convert to string interpolation | ToStringInterpolation | refactor | $a . $b => $s = \"$a$b\";"},
        {"underscore and offset after", u"$s = ‸$a . '_x' . $b . '[0]';",
         "Convert to string interpolation | ToStringInterpolation | refactor | $a . '_x' . $b . '[0]' => $s = "
         "\"{$a}_x{$b}[0]\";"},
        {"escapes", u"$s = ‸'He said \"hi\" and paid $5' . $x . \"\\t\";",
         "Convert to string interpolation | ToStringInterpolation | refactor | 'He said \"hi\" and paid $5' . $x . "
         "\"\\t\" => $s = \"He said \\\"hi\\\" and paid \\$5$x\\t\";"},
        {"false and null", u"$s = ‸false . 'x' . null . $a;",
         "Convert to string interpolation | ToStringInterpolation | refactor | false . 'x' . null . $a => $s = "
         "\"x$a\";"},
        {"only the outermost", u"$s = 'a' . ‸$b . 'c';",
         "Convert to string interpolation | ToStringInterpolation | refactor | 'a' . $b . 'c' => $s = \"a{$b}c\";"},
        {"call", u"$s = ‸'a' . f();", ""},
        {"string key", u"$s = ‸'a' . $a['k'];", ""},
        // Mends: what follows a variable must not extend it.
        {"arrow after", u"$s = ‸$b . '->y';",
         "Convert to string interpolation | ToStringInterpolation | refactor | $b . '->y' => $s = \"{$b}->y\";"},
        {"null-safe arrow after", u"$s = ‸$b . '?->y';",
         "Convert to string interpolation | ToStringInterpolation | refactor | $b . '?->y' => $s = \"{$b}?->y\";"},
        {"non-ASCII after", u"$s = ‸$a . '€';",
         "Convert to string interpolation | ToStringInterpolation | refactor | $a . '€' => $s = \"{$a}€\";"},
        {"brace before", u"$s = ‸'{' . $a;",
         "Convert to string interpolation | ToStringInterpolation | refactor | '{' . $a => $s = \"{{$a}\";"},
        {"brace before an item", u"$s = ‸'{' . $arr[2] . '}';",
         "Convert to string interpolation | ToStringInterpolation | refactor | '{' . $arr[2] . '}' => $s = "
         "\"{{$arr[2]}}\";"},
        {"floats as PHP writes them", u"$s = ‸1e100 . ' ' . 123456789012345678.0 . ' ' . $a;",
         "Convert to string interpolation | ToStringInterpolation | refactor | 1e100 . ' ' . 123456789012345678.0 . ' "
         "' . $a => $s = \"1.0E+100 1.2345678901235E+17 $a\";"},
    };
    // The caret may sit on an inner operand, but the offer still covers the full concatenation.
    // One part that is not supported, such as a call, a named constant or a string key, suppresses
    // the offer for the whole chain.
    RunActionTable(rows);
}

TEST(CodeActionsOperatorsTest, FloatsConvertWithPrecisionFourteen) {
    // Fourteen significant digits are kept: 123456789012345678 is cut after 1.2345678901234 and
    // the following 5 rounds it up to 1.2345678901235E+17. The exponent form starts at 1e14, since
    // 1e13 still fits in fourteen digits, and on the small side below 0.0001. A mantissa without a
    // fraction gets `.0`, and negative zero keeps its sign.
    const std::pair<double, const char*> rows[] = {
        {0.1 + 0.2, "0.3"},  {1.5, "1.5"},       {1e100, "1.0E+100"}, {123456789012345678.0, "1.2345678901235E+17"},
        {1e15, "1.0E+15"},   {1e14, "1.0E+14"},  {1e13, "10000000000000"}, {0.0001, "0.0001"},
        {0.00001, "1.0E-5"}, {-2.5e-10, "-2.5E-10"}, {-0.0, "-0"},    {INFINITY, "INF"},
    };
    // The streamed value tells which row failed, as several share similar text.
    for (const auto& [value, expected] : rows)
        EXPECT_EQ(text::Utf16ToUtf8(implementation::PhpFloatToString(value)), expected) << value;
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing

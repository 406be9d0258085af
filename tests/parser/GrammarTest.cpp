// What the grammar accepts and how its precedences group expressions.
#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvale::php::syntax::testing {
namespace {

// Accepts parses at this level unless a caller passes another. Expression calls ParsePhp without a
// level and so depends on that function's own default.
constexpr auto L85 = LanguageFeatures::PhpLevel85;

// Callers give bare statements and the open tag is added here, so an empty string still parses the
// text "<?php ". Just the verdict comes back; a test that needs the errors or the reductions calls
// ParsePhp itself.
bool Accepts(const std::string& code, LanguageFeatures level = L85) {
    return ParsePhp("<?php " + code, level).Accepted;
}

// Adds the tag and the closing semicolon, then returns the rendering of the last statement. A
// rejected parse fails the test through EXPECT without stopping it, so the list may be empty here;
// the check keeps back() from being called on an empty vector.
std::string Expression(const std::string& code) {
    ParseOutcome outcome = ParsePhp("<?php " + code + ";");
    EXPECT_TRUE(outcome.Accepted) << code;
    auto statements = outcome.Statements();
    return statements.empty() ? std::string() : statements.back();
}

// Rule numbers are the positions the grammar gives its rules. A grammar change that shifts them
// means updating the numbers written in these tests too.
bool HasRule(const ParseOutcome& outcome, int32_t rule) {
    return std::any_of(outcome.Reductions.begin(), outcome.Reductions.end(),
                       [&](const Reduction& r) { return r.Rule == rule; });
}

// The rendering puts parentheses around each operation, so the text shows the grouping: "$a - $b -
// $c" must read "(($a - $b) - $c)", while grouping to the right would read "($a - ($b - $c))".
TEST(GrammarTest, PrecedenceGroupsExpressions) {
    struct Case {
        const char* Code;
        const char* Tree;
    } cases[] = {
        // Equality and comparison chains nest to the right instead of being rejected.
        {"$a === $b === $c", "($a === ($b === $c))"},
        {"$a == $b != $c", "($a == ($b != $c))"},
        {"$a < $b < $c", "($a < ($b < $c))"},
        // The conditional groups to the left, the null coalescing to the right.
        {"$a ? $b : $c ? $d : $e", "(($a ? $b : $c) ? $d : $e)"},
        {"$a ?: $b ?: $c", "(($a ? : $b) ? : $c)"},
        {"$a ?? $b ?? $c", "($a ?? ($b ?? $c))"},
        {"$a ** $b ** $c", "($a ** ($b ** $c))"},
        {"-$a ** $b", "(- ($a ** $b))"},
        {"$a - $b - $c", "(($a - $b) - $c)"},
        {"$a . $b + $c", "($a . ($b + $c))"},
        {"$a |> $b . $c", "($a |> ($b . $c))"},
        {"$a |> $b == $c", "(($a |> $b) == $c)"},
        {"$a = $b or $c", "(($a = $b) or $c)"},
        {"!$a instanceof B", "(! ($a instanceof B))"},
        {"clone $a + $b", "((clone $a) + $b)"},
        {"yield - $a", "(yield (- $a))"},
        {"yield $a => $b", "(yield $a => $b)"},
        {"print $a and $b", "((print $a) and $b)"},
        {"throw $a or $b", "(throw ($a or $b))"},
        {"include $a . $b", "(include ($a . $b))"},
        {"$a & $b == $c", "($a & ($b == $c))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expression(c.Code), c.Tree) << c.Code;
}

// The body has to take operators as weak as "and" and the conditional, yet leave the comma before
// $y to the argument list of f.
TEST(GrammarTest, ArrowFunctionBodyTakesEveryOperatorButEndsAtTheArgumentList) {
    ParseOutcome outcome = ParsePhp("<?php f(fn($x) => $x ? 1 : 2, $y); g(fn() => $a and $b);");
    ASSERT_TRUE(outcome.Accepted);
    std::vector<std::string> bodies;
    int32_t arguments = 0;
    for (const Reduction& r : outcome.Reductions) {
        // The index counts the symbols on the rule's right side from zero. A symbol added before
        // the body moves it, and this index must follow.
        if (r.Rule == 492)
            bodies.push_back(r.Children[10]);
        if (r.Rule == 303 || r.Rule == 304)
            ++arguments;
    }
    // Reductions are recorded in the order they happen, so the body inside f comes before the one
    // inside g.
    EXPECT_EQ(bodies, (std::vector<std::string>{"($x ? 1 : 2)", "($a and $b)"}));
    EXPECT_EQ(arguments, 3); // two arguments of f, one of g
    EXPECT_EQ(Expression("fn() => $a ? $b : $c"), "(fn ( ) => ($a ? $b : $c))");
}

TEST(GrammarTest, ElseBindsToTheInnermostIf) {
    ParseOutcome outcome = ParsePhp("<?php if ($a) if ($b) f(); else g();");
    ASSERT_TRUE(outcome.Accepted);
    // The inner if takes the else (rule 246); the outer one has none (245).
    int32_t withElse = 0, withoutElse = 0;
    for (const Reduction& r : outcome.Reductions) {
        // Each comparison adds 0 or 1, so the sums count the reductions by the two rules.
        withElse += r.Rule == 246;
        withoutElse += r.Rule == 245;
    }
    EXPECT_EQ(withElse, 1);
    EXPECT_EQ(withoutElse, 1);
}

// True means only that the grammar takes the text. "enum E extends F {}" is accepted here although
// PHP allows no base for an enum, so this table does not show that a program is valid.
TEST(GrammarTest, AcceptsAndRejects) {
    struct Case {
        const char* Code;
        bool Accepted;
    } cases[] = {
        {"", true},
        {"Foo::class; $o->list(); A::NEW; f(array: 1);", true},
        {"class C { function list() {} const NEW = 1; }", true},
        {"enum E { case DEFAULT; }", true},
        {"function readonly() {} readonly class R {}", true},
        {"__halt_compiler();", true},
        {"function f((A&B)|null $x) {}", true},
        {"function f((A&B) $x) {}", false},
        {"function f(A & $x, A&B $y) {}", true},
        {"f(); f(...); clone(...);", true},
        {"class C { const string T = 1; }", true},
        // The type name becomes an identifier before as (the reduce/reduce
        // resolution), so a constant named as after an untyped name fails.
        {"class C { const T AS = 1; }", false},
        {"class C { use T { a as protected b; } }", true},
        {"$a = &new X;", true},
        {"enum E extends F {}", true},
        {"class C { public public $x; }", true},
        {"$x = ;", false},
        {"f(", false},
        {"class { }", false},
        {"$a = [1, 2, [3 => 4], ...$b];", true},
        {"echo \"a{$b['c']}d${e}\";", true},
        {"$x = <<<EOT\n  a $b\n  EOT;\n", true},
        {"if ($a): elseif ($b): else: endif;", true},
        {"switch ($a) { case 1; default: }", true},
        {"match ($a) { 1, 2 => 3, default => 4, };", true},
        {"#[A(1), B] function f(#[C] $x) {}", true},
        {"class C { public int $x { get => 1; set { } } }", true},
        {"class C { public private(set) int $x; }", true},
        {"$f = static fn&(int ...$a): static => $a;", true},
        {"declare(strict_types=1);", true},
        {"namespace A; use B\\{C, function d, const E};", true},
        {"namespace A { } namespace { }", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Accepts(c.Code), c.Accepted) << c.Code;
}

TEST(GrammarTest, RelativeNameKeepsTheNamespaceKeyword) {
    // Reverses the rule that the word namespace before a separator reads as a
    // name: at 8.0 and later namespace\f() is a name relative to the current
    // namespace (rule 92), not a qualified name whose first part is "namespace".
    for (auto level : {LanguageFeatures::PhpLevel74, LanguageFeatures::PhpLevel80, LanguageFeatures::PhpLevel85}) {
        // The source uses the relative name in a call and after new, but HasRule is satisfied by a
        // single reduction by rule 92.
        ParseOutcome outcome = ParsePhp("<?php namespace\\f(); new namespace\\A;", level);
        ASSERT_TRUE(outcome.Accepted);
        EXPECT_TRUE(HasRule(outcome, 92));
    }
}

TEST(GrammarTest, AcceptsOnlyByTheStartRule) {
    ParseOutcome outcome = ParsePhp("<?php $a;");
    ASSERT_TRUE(outcome.Accepted);
    ASSERT_FALSE(outcome.Reductions.empty());
    // The start rule covers the whole input, so its reduction has to be the last one recorded; the
    // count below also excludes an earlier one.
    EXPECT_EQ(outcome.Reductions.back().Rule, 1);
    EXPECT_EQ(std::count_if(outcome.Reductions.begin(), outcome.Reductions.end(),
                            [](const Reduction& r) { return r.Rule == 1; }),
              1);
}

TEST(GrammarTest, EmptyInputReducesTheStartMarkersOnly) {
    // This text has no open tag at all, unlike the empty case of AcceptsAndRejects, where Accepts
    // puts the tag in front.
    ParseOutcome outcome = ParsePhp(std::string());
    ASSERT_TRUE(outcome.Accepted);
    std::vector<int32_t> rules;
    for (const Reduction& r : outcome.Reductions)
        rules.push_back(r.Rule);
    // The whole sequence is compared, so an extra reduction or another order fails as well. The
    // start rule, 1, is again the last.
    EXPECT_EQ(rules, (std::vector<int32_t>{2, 88, 3, 1}));
}

} // namespace
} // namespace quorvale::php::syntax::testing

// The checks of every level: what PHP rejects at compile time, style, likely
// mistakes, each with its code, arguments and marked text.
#include "LevelsTestSupport.h"

#include "flow/validation/BasePhpAnalysis.h"
#include "flow/validation/PatternSpan.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes::validation::testing {
namespace {

// Expected holds one text per report, "code|arguments|marked source", with several arguments
// joined by commas. The marked source may contain "|" itself, as in "2420|void|int|void|null",
// where it is "int|void|null". The texts are therefore compared whole and never split. An empty
// list means that nothing may be reported.
struct Case {
    const char* Code;
    std::vector<std::string> Expected;
};

// Compares whole vectors, so a missing report, an extra one and a different order all fail. Cases
// that depend on the language level have to pass it, as the default is "8.5".
void ExpectReports(std::span<const Case> cases, std::string_view level = "8.5") {
    for (const Case& c : cases) {
        Validated v = Validate(text::Utf8ToUtf16(c.Code), level);
        // A syntax error alone does not fail a case; it is only added to the failure message. The
        // case with the `static` parameter relies on this: it does not parse and expects no
        // report.
        EXPECT_EQ(v.Texts(), c.Expected) << c.Code << (v.Syntax.empty() ? "" : " (does not parse)");
    }
}

TEST(CommonChecksTest, DeclarationsPhpRejects) {
    // Many cases come in pairs that pin down where a report ends. $A and $a are different
    // variables in PHP, so they are no duplicates. `parent` in a class without a parent is
    // reported in the method itself but not in a closure inside it. "namespace A;" with nothing
    // after it is reported, while "namespace A {}" is not.
    const Case cases[] = {
        {"<?php function f($a, $a) {}", {"1039|$a|$a"}},
        {"<?php function f($a, $b, $a, $b) {}", {"1039|$a|$a", "1039|$b|$b"}},
        {"<?php $f = function ($A, $a) {};", {}},
        {"<?php function f(void $a) {}", {"2419||void"}},
        {"<?php function f(never $a) {}", {"2425||never"}},
        // PHP's grammar, as ours, has no `static` parameter type: a syntax error, nothing more.
        {"<?php class C { public function f(static $a) {} }", {}},
        {"<?php function f(iterable $a = 5) {}", {"2421||5"}},
        {"<?php function f(iterable $a = null, iterable $b = []) {}", {"6410|a|iterable"}},
        {"<?php function f(): ?void {}", {"2418|void|?void"}},
        {"<?php function f(int|void|null $a) {}", {"2420|void|int|void|null"}},
        {"<?php function f(A&int $a) {}", {"2430|int|A&int"}},
        {"<?php function f(): static {}", {"2014|static|static"}},
        {"<?php $x = new A(...);", {"2014|...|..."}},
        {"<?php function f() { return parent::g(); }", {"2070||parent"}},
        {"<?php class C { public function f() { return function () { return parent::g(); }; } }", {}},
        {"<?php class C extends B { public function f() { return parent::g(); } }", {}},
        {"<?php class C { public function f() { return parent::g(); } }", {"2070||parent"}},
        {"<?php enum E: float { case A = 1.5; }", {"2441|float|float"}},
        {"<?php enum E: int { case A; }", {"2442|A,E|A"}},
        {"<?php enum E { case A = 1; }", {"2443|A,E|1"}},
        {"<?php enum E: int { case A = 1; case B = 2; case C = 1; }", {"2444|E,A,C|1"}},
        {"<?php class C { case A; }", {"2014|case|case A;"}},
        {"<?php function f($a = $b) {}", {"2446||$b"}},
        {"<?php namespace A;", {"442|A|A"}},
        {"<?php namespace A {}", {}},
        {"<?php echo 1; namespace A;", {"442|A|A", "2432||echo 1;"}},
        {"<!-- x --><?php namespace A; echo 1;", {}},
        {"<?php declare(strict_types=1); namespace A; echo 1;", {}},
    };
    ExpectReports(cases);
}

TEST(CommonChecksTest, TypeReferencesAndEnumValues) {
    // One type name gives a report for each import it could use: \A\B is imported as B and as C,
    // hence two texts with the same marked source. \A\D has no import and stays silent. For enum
    // values the first argument is the type of the value and the second the type the enum
    // declares.
    const Case cases[] = {
        {"<?php $x = new Mixed(); $y = $a instanceof Resource;", {"6402|Mixed|Mixed"}},
        {"<?php namespace N; use A\\B; use A\\B as C; function f(\\A\\B $a) {}",
         {"6601|\\A\\B,B|\\A\\B", "6601|\\A\\B,C|\\A\\B"}},
        {"<?php namespace N; use A\\B; function f(\\A\\D $a, B $b) {}", {}},
        {"<?php enum E: string { case A = 1; case B = 'b'; }", {"410|int,string|1"}},
        {"<?php enum E: int { case A = 'a'; case B = 2; }", {"410|string,int|'a'"}},
    };
    ExpectReports(cases);
    // An attribute of a class nothing declares informs only (the empty tables
    // here know no library class either).
    Validated v = Validate(u"<?php #[Unknown] #[\\Attribute] function f() {}", "8.2");
    // Must be an ASSERT, since the next line reads the first error and needs it to exist.
    ASSERT_EQ(v.Texts(), (std::vector<std::string>{"413|Unknown|Unknown", "413|Attribute|\\Attribute"}));
    EXPECT_EQ(v.Errors[0].Severity(), 0);
}

TEST(CommonChecksTest, TheModifierOrderOfPsr12) {
    // Replacements has one entry per report, in the order of Expected: the text meant to take the
    // place of the marked source.
    struct ModifierCase {
        const char* Code;
        std::vector<std::string> Expected;
        std::vector<std::string> Replacements;
    };
    // The blanks matter. "6612||" marks nothing, so "public " is an insertion and brings its own
    // blank, while `var` is marked and gives way to "public" without one. A needless `readonly` is
    // marked together with the blank after it and replaced by nothing, so no double blank stays
    // behind.
    const ModifierCase cases[] = {
        {"<?php class C { public static final function f() {} }",
         {"6611||public static final function"},
         {"final public static function"}},
        {"<?php class C { function f() {} }", {"6612||"}, {"public "}},
        {"<?php class C { static function f() {} }", {"6612||"}, {"public "}},
        {"<?php class C { var $a; }", {"6612||var"}, {"public"}},
        {"<?php class C { public /* x */ static function f() {} }", {}, {}},
        {"<?php class C { final public static function &f() {} }", {}, {}},
        {"<?php class C { static public $a; }", {"6611||static public"}, {"public static"}},
        {"<?php class C { const A = 1; }", {"6612||"}, {"public "}},
        {"<?php readonly class C { public readonly int $a; }", {"6610||readonly "}, {""}},
    };
    for (const ModifierCase& c : cases) {
        Validated v = Validate(text::Utf8ToUtf16(c.Code), "8.5");
        EXPECT_EQ(v.Texts(), c.Expected) << c.Code;
        std::vector<std::string> replacements;
        for (const CommonError& error : v.Errors)
            replacements.push_back(error.Text() ? text::Utf16ToUtf8(*error.Text()) : "<none>");
        EXPECT_EQ(replacements, c.Replacements) << c.Code;
    }
    // The missing visibility goes right before the first word.
    Validated v = Validate(u"<?php class C { function f() {} }", "8.5");
    ASSERT_EQ(v.Errors.size(), 1u);
    // The marked text of an insertion is empty and does not show where it goes, so the offset is
    // compared on its own.
    EXPECT_EQ(v.Errors[0].Span().Start(), static_cast<int32_t>(v.Code.find(u"function")));
}

TEST(CommonChecksTest, UnionsAreRewrittenAsPhpWouldAcceptThem) {
    // The pairs give the code and the type that should replace the union. `void` and `never` drop
    // out when another type is left: int|void|null becomes int|null. With nothing else in the
    // union, void|never becomes void. The third case also fixes the order, with the class first
    // and null last.
    const std::pair<const char*, const char*> cases[] = {
        {"<?php function f(int|void|null $a) {}", "int|null"},
        {"<?php function f(mixed|void $a) {}", "mixed"},
        {"<?php function f(null|never|false|A $a) {}", "A|false|null"},
        {"<?php function f(void|never $a) {}", "void"},
    };
    // Looks only at the reports with code 2420, so unlike ExpectReports it accepts others beside
    // them. Both ASSERTs guard what follows: the first the index 0, the second the access to the
    // optional text.
    for (auto [code, expected] : cases) {
        Validated v = Validate(text::Utf8ToUtf16(code), "8.5");
        ASSERT_FALSE(v.OfCode(2420).empty()) << code;
        ASSERT_TRUE(v.OfCode(2420)[0]->Text());
        EXPECT_EQ(text::Utf16ToUtf8(*v.OfCode(2420)[0]->Text()), expected) << code;
    }
}

TEST(CommonChecksTest, LikelyMistakes) {
    // A repeated key or condition is reported once per repeat, so two equal pairs in one array
    // give two reports. The namespace cases expect a report for an unqualified call of a global
    // function, also when it is written COUNT, and none for \strlen, for B\count or for code
    // outside a namespace.
    const Case cases[] = {
        {"<?php $x = $a / 0;", {"431||$a / 0"}},
        {"<?php $x = $a / 0.0 + $b % 0;", {"431||$a / 0.0"}},
        {"<?php $x = ['a' => 1, 'b' => 2, 'a' => 3];", {"440||'a'"}},
        {"<?php $x = [$i => 1, $i => 2, 1 => 3, 1 => 4];", {"440||$i", "440||1"}},
        {"<?php switch ($a) { case 1: case 2: case 1: break; }", {"433||1"}},
        {"<?php switch ($a) { default: break; case 1: default: }", {"433||default"}},
        {"<?php $x = match ($a) { 1, 2 => 'a', 2 => 'b', default => 'c', default => 'd' };",
         {"433||2", "433||default"}},
        {"<?php namespace A; $n = strlen($s);", {"6616|strlen|strlen"}},
        {"<?php namespace A; $n = \\strlen($s) + COUNT($a) + B\\count($a);", {"6616|COUNT|COUNT"}},
        {"<?php $n = strlen($s);", {}},
        {"<?php class C { public $a { get => 1; set { } get => 2; } }", {"1415|get|get"}},
    };
    ExpectReports(cases);
}

// A key or condition that runs code may give another value each time.
TEST(CommonChecksTest, ExpressionsWithSideEffectsAreNeverDuplicates) {
    // The two cases that do expect a report, $i + 1 and $x > 5, are compound expressions without
    // side effects. They show that the others are silent because they run code, and not merely
    // because they are more than a literal or a variable.
    const Case cases[] = {
        {"<?php $x = [$i++ => 'a', $i++ => 'b'];", {}},
        {"<?php $x = [--$i => 'a', --$i => 'b'];", {}},
        {"<?php $x = [f() => 'a', f() => 'b', $o->g() => 1, $o->g() => 2, A::h() => 1, A::h() => 2];", {}},
        {"<?php $x = [($i = 1) => 'a', ($i = 1) => 'b', ($j .= 'a') => 1, ($j .= 'a') => 2];", {}},
        {"<?php $x = [new A => 1, new A => 2];", {}},
        {"<?php $x = [$i + 1 => 'a', $i + 1 => 'b'];", {"440||$i + 1"}},
        {"<?php $x = match (true) { $x++ > 5 => 'a', $x++ > 5 => 'b', default => 'c' };", {}},
        {"<?php $x = match (true) { $x > 5 => 'a', $x > 5 => 'b', default => 'c' };", {"433||$x > 5"}},
        {"<?php switch (true) { case next($a): case next($a): }", {}},
    };
    ExpectReports(cases);
}

TEST(CommonChecksTest, DuplicateKeysStopAfterTenPerLiteral) {
    std::u16string code = u"<?php $x = [";
    // Twelve equal keys make eleven repeats, of which ten are reported. The second literal adds
    // one more, so the total is 11. Without the limit it would be 12, and with a limit shared by
    // both literals it would be 10, so this one number checks both rules.
    for (int i = 0; i < 12; ++i)
        code += u"'k' => 1, ";
    code += u"]; $y = ['k' => 1, 'k' => 2];";
    Validated v = Validate(code, "8.5");
    EXPECT_EQ(v.OfCode(440).size(), 11u);
}

TEST(CommonChecksTest, LongOperatorChainsAreCheckedAtAnyLength) {
    std::u16string code = u"<?php $x = $a";
    // The operators associate to the left, so the expression nests about 50000 levels deep. A walk
    // that calls itself once per operator would risk running out of stack here.
    for (int i = 0; i < 50000; ++i)
        code += u" + $a";
    // Division binds tighter than addition, so the report must mark just "$b / 0" and not the long
    // sum to its left.
    code += u" + $b / 0 - $a;";
    Validated v = Validate(code, "8.5");
    EXPECT_EQ(v.Texts(), std::vector<std::string>{"431||$b / 0"});
}

// Every level ends its chain in the common checks.
TEST(CommonChecksTest, TheOldestLevelRunsTheCommonChecksToo) {
    // Holds one mistake for each of five checks: a repeated parameter, a repeated key, a division
    // by zero, a broken pattern and a repeated case.
    const char16_t* code = u"<?php function f($a, $a) { $x = [1 => $a / 0, 1 => 2]; preg_match('/(/', $a);"
                           u" switch ($a) { case 1: case 1: } }";
    const std::vector<std::string> expected = {"1039|$a|$a", "440||1", "431||$a / 0", "439|Not enough )'s.|/'",
                                               "433||1"};
    // The same full list is expected at each level, so a level that dropped, added or reordered a
    // report on this code would fail.
    for (const char* level : {"base", "5.4", "7.0", "8.5"})
        EXPECT_EQ(Validate(code, level).Texts(), expected) << level;
}

TEST(CommonChecksTest, PatternErrorsMarkWhereTheParserStopped) {
    // In '/(a/' the parser runs out of pattern at the closing delimiter, so the marked text is
    // that "/" and the quote. The cases with escapes move the same error behind sequences whose
    // source is longer than their value. A pattern joined from two literals is marked as a whole
    // expression. A pattern in a variable or from unpacked arguments expects no report.
    const Case cases[] = {
        // The span runs from the failing character to the closing quote.
        {"<?php preg_match('/(a/', $s);", {"439|Not enough )'s.|/'"}},
        // An escape the single-quoted literal keeps is two pattern characters.
        {"<?php preg_match('/\\d+(/', $s);", {"439|Not enough )'s.|/'"}},
        {"<?php preg_match('/\\\\\\\\d+(/', $s);", {"439|Not enough )'s.|/'"}},
        {"<?php preg_match(\"/\\\\d+(/\", $s);", {"439|Not enough )'s.|/\""}},
        {"<?php preg_match(\"/\\x41+(/\", $s);", {"439|Not enough )'s.|/\""}},
        {"<?php preg_match(\"/\\u{1F600}+(/\", $s);", {"439|Not enough )'s.|/\""}},
        {"<?php preg_match('/a/', $s); preg_match($p, $s); preg_match(...$a);", {}},
        {"<?php PREG_REPLACE('/a/' . '(', '', $s);", {"439|Unknown modifier '('|'/a/' . '('"}},
        {"<?php preg_quote('/(a/');", {}},
    };
    // Builds the texts itself from the first argument, the message, so any further argument of the
    // error is not compared here.
    for (const Case& c : cases) {
        Validated v = Validate(text::Utf8ToUtf16(c.Code), "8.5");
        std::vector<std::string> texts;
        for (const CommonError& error : v.Errors) {
            std::string message = text::Utf16ToUtf8(error.Args().empty() ? u"" : error.Args()[0]);
            texts.push_back(std::to_string(error.Info()->Code()) + "|" + message + "|" + v.Marked(error));
        }
        EXPECT_EQ(texts, c.Expected) << c.Code;
    }
}

TEST(CommonChecksTest, PatternOffsetsFollowTheLiteralsEscapes) {
    // Literal is PHP source with its quotes. PatternOffset counts in the value of the literal,
    // delimiters included, and Expected counts from the first character of the source. No value in
    // Expected means that the offset has no place in the source.
    struct OffsetCase {
        const char16_t* Literal;
        int32_t PatternOffset;
        std::optional<int32_t> Expected;
    };
    const OffsetCase cases[] = {
        {u"'/\\d(/'", 0, 1},   {u"'/\\d(/'", 1, 2},  {u"'/\\d(/'", 3, 4},        {u"'/\\d(/'", 5, 6},
        {u"'/\\\\(/'", 1, 2},  {u"'/\\\\(/'", 2, 4}, {u"'a\\'b'", 2, 4},         {u"\"\\n(\"", 1, 3},
        {u"\"\\101(\"", 1, 5}, {u"\"\\x4g\"", 1, 4}, {u"\"\\q(\"", 2, 3},        {u"\"\\u{10000}(\"", 2, 10},
        {u"b'(a'", 1, 3},      {u"'ab'", 2, 3},      {u"'ab'", 3, std::nullopt}, {u"<<<X\nab\nX", 0, std::nullopt},
    };
    // Calls the mapping directly, without parsing or validating, so a failure here points to the
    // offsets themselves and not to the pattern check that marks the errors.
    for (const OffsetCase& c : cases)
        EXPECT_EQ(PatternSpan::SourceOffset(c.Literal, c.PatternOffset), c.Expected)
            << text::Utf16ToUtf8(c.Literal) << " at " << c.PatternOffset;
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing

// Each construct is reported with its texts and span at every level below the
// one that introduced it, and not from that level on.
#include "LevelsTestSupport.h"

#include "flow/validation/AnalysisDriverFactory.h"
#include "flow/validation/PhpLevelAnalyses.h"
#include "text/Utf.h"
#include "text/Version.h"
#include "types/ClassRefGraph.h"
#include "types/nodes/TableInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

namespace quorvale::php::nodes::validation::testing {
namespace {

constexpr int32_t Unsupported = 6401;

struct Row {
    const char* Code;
    const char* Construct;
    const char* Since;
    /// The level just below `Since` (the class that first reports it).
    const char* Before;
    const char* Marked;
};

// One snippet per construct; each holds the construct once.
const Row Rows[] = {
    {"<?php function g() { yield 1; }", "yield", "5.5", "5.4", "yield 1"},
    {"<?php try { f(); } finally { g(); }", "finally", "5.5", "5.4", "finally { g(); }"},
    {"<?php foreach ($a as list($x, $y)) {}", "list in foreach", "5.5", "5.4", "list($x, $y)"},
    {"<?php echo [1, 2][0];", "array dereferencing", "5.5", "5.4", "[1, 2]"},
    {"<?php echo 'ab'[0];", "string literal dereferencing", "5.5", "5.4", "'ab'"},
    {"<?php use function A\\f;", "function alias", "5.6", "5.5", "use function A\\f;"},
    {"<?php use const A\\C;", "constant alias", "5.6", "5.5", "use const A\\C;"},
    {"<?php function f(...$a) {}", "variadic paramter", "5.6", "5.5", "...$a"},
    {"<?php f(...$a);", "unpack paramter", "5.6", "5.5", "...$a"},
    {"<?php $x = 2 ** 3;", "operator **", "5.6", "5.5", " ** "},
    {"<?php $x **= 3;", "assign operator **=", "5.6", "5.5", " **= "},
    {"<?php const C = 1 + 2;", "constant expression", "5.6", "5.5", "1 + 2"},
    {"<?php use A\\{B, C};", "group use declaration", "7.0", "5.6", "use A\\{B, C};"},
    {"<?php $x = $a <=> $b;", "operator <=>", "7.0", "5.6", " <=> "},
    {"<?php $x = $a ?? $b;", "operator ??", "7.0", "5.6", " ?? "},
    {"<?php $x = new class {};", "anonymous type", "7.0", "5.6", "class"},
    {"<?php function f(): int { return 1; }", "return type", "7.0", "5.6", "int"},
    {"<?php function g() { yield from h(); }", "yield from", "7.0", "5.6", "yield from h()"},
    {"<?php function f(?int $a) {}", "nullable type", "7.1", "7.0", "?int"},
    {"<?php try {} catch (A | B $e) {}", "multi-type catch", "7.1", "7.0", "A | B"},
    {"<?php class C { private const X = 1; }", "class constant visibility", "7.1", "7.0", "private const "},
    {"<?php var_dump(1 instanceof A);", "'instanceof' with literals", "7.3", "7.2", "1"},
    {"<?php f($a, $b, );", "trailing comma", "7.3", "7.2", ", "},
    {"<?php [$a, &$b] = $c;", "list() reference assignment", "7.3", "7.2", "&$b"},
    {"<?php $f = fn($x) => $x;", "arrow function", "7.4", "7.3", "fn($x)"},
    {"<?php $x = [...$a];", "spread array", "7.4", "7.3", "$a"},
    {"<?php $x ??= 3;", "assign operator ??=", "7.4", "7.3", " ??= "},
    {"<?php class C { public int $a; }", "typed properties", "7.4", "7.3", "int"},
    {"<?php $x = 1_000;", "underscores in numeric values", "7.4", "7.3", "1_000"},
    {"<?php $x = $a?->b;", "null-safe object operator ?->", "8.0", "7.4", "?->"},
    {"<?php $x = match ($a) { 1 => 2, default => 3 };", "match expression", "8.0", "7.4", "match"},
    {"<?php try {} catch (E) {}", "non-capturing catch", "8.0", "7.4", "E"},
    {"<?php #[A] function f() {}", "attribute", "8.0", "7.4", "#[A]"},
    {"<?php f(a: 1);", "named argument", "8.0", "7.4", "a"},
    {"<?php function f(int|string $a) {}", "union types", "8.0", "7.4", "int|string"},
    {"<?php echo $a::class;", "::class on objects", "8.0", "7.4", "$a::class"},
    {"<?php class C { function f(): static { return $this; } }", "'static'", "8.0", "7.4", "static"},
    {"<?php function f($a, ) {}", "trailing comma in parameter lists", "8.0", "7.4", ", "},
    {"<?php class C { function __construct(public $a) {} }", "constructor property promotion", "8.0", "7.4",
     "public $a"},
    {"<?php $x = $a ?: throw new E();", "throw expression", "8.0", "7.4", "throw new E()"},
    {"<?php $x = 0o17;", "explicit octal notation", "8.1", "8.0", "0o17"},
    {"<?php class C { public readonly int $a; }", "read-only properties", "8.1", "8.0", "public readonly int "},
    {"<?php class C { final const X = 1; }", "final const", "8.1", "8.0", "final const X = 1;"},
    {"<?php function f($a = new A) {}", "new in initializers", "8.1", "8.0", "new A"},
    {"<?php $f = strlen(...);", "first-class callable syntax", "8.1", "8.0", "..."},
    {"<?php function f(A&B $a) {}", "intersection types", "8.1", "8.0", "A&B"},
    {"<?php readonly class C {}", "read-only classes", "8.2", "8.1", "readonly class C"},
    {"<?php trait T { const X = 1; }", "constants in traits", "8.2", "8.1", "trait T"},
    {"<?php class C { const int X = 1; }", "typed constants", "8.3", "8.2", "int"},
    {"<?php new A()->f();", "'new' without parentheses", "8.4", "8.3", "new A()"},
    {"<?php echo __PROPERTY__;", "property hooks", "8.4", "8.3", "__PROPERTY__"},
    {"<?php class C { public private(set) int $a; }", "asymmetric visibility", "8.4", "8.3",
     "public private(set) int $a;"},
    {"<?php $x = $a |> f(...);", "operator |>", "8.5", "8.4", " |> "},
    {"<?php $y = clone($x, ['a' => 1]);", "'clone with'", "8.5", "8.4", "($x, ['a' => 1])"},
};

std::vector<std::string> UnsupportedTexts(const Validated& v) {
    std::vector<std::string> texts;
    for (const CommonError* error : v.OfCode(Unsupported))
        texts.push_back(text::Utf16ToUtf8(error->Args()[0]) + "|" + text::Utf16ToUtf8(error->Args()[1]) + "|" +
                        v.Marked(*error));
    return texts;
}

TEST(LanguageLevelsTest, EachConstructIsReportedBelowItsLevelOnly) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Code);
        std::u16string code = text::Utf8ToUtf16(row.Code);
        std::string expected = std::string(row.Construct) + "|" + row.Since + "|" + row.Marked;
        EXPECT_EQ(UnsupportedTexts(Validate(code, row.Before)), std::vector<std::string>{expected});
        // The oldest level reports it too, through the whole chain (beside
        // older constructs some snippets need).
        std::vector<std::string> oldest = UnsupportedTexts(Validate(code, "5.4"));
        EXPECT_NE(std::find(oldest.begin(), oldest.end(), expected), oldest.end()) << "at 5.4";
        EXPECT_TRUE(UnsupportedTexts(Validate(code, row.Since)).empty()) << "at " << row.Since;
        EXPECT_TRUE(UnsupportedTexts(Validate(code, "base")).empty()) << "at the base level";
    }
}

TEST(LanguageLevelsTest, OperatorsMarkTheOperatorWithItsBlanks) {
    EXPECT_TRUE(Validate(u"<?php $x = $a ?? $b;", "7.0").Errors.empty());
    EXPECT_EQ(UnsupportedTexts(Validate(u"<?php $x = $a  ??\t$b;", "5.6")),
              std::vector<std::string>{"operator ??|7.0|  ??\t"});
}

TEST(LanguageLevelsTest, AMatchBelowEightStillHasItsArmsChecked) {
    Validated v = Validate(u"<?php $x = match ($a) { 1 => 'a', 1 => 'b', default => 'c' };", "7.4");
    EXPECT_EQ(v.Texts(), (std::vector<std::string>{"6401|match expression,8.0|match", "433||1"}));
}

TEST(LanguageLevelsTest, AnAttributeBelowEightInformsAndIsNotCheckedFurther) {
    Validated v = Validate(u"<?php #[Attr(1 + $x)] function f() {}", "7.4");
    ASSERT_EQ(v.Texts(), std::vector<std::string>{"6401|attribute,8.0|#[Attr(1 + $x)]"});
    EXPECT_EQ(v.Errors[0].Severity(), 0);
    // From 8.0 on the arguments are checked as constant expressions.
    EXPECT_EQ(Validate(u"<?php #[Attr(1 + $x)] function f() {}", "8.0").Texts(), std::vector<std::string>{"2446||$x"});
}

TEST(LanguageLevelsTest, TheParserRefusesWhatItsLevelReadsAsNames) {
    struct Case {
        const char16_t* Code;
        const char* Level;
    };
    for (const Case& c :
         {Case{u"<?php $x = match ($a) { default => 1 };", "7.4"}, Case{u"<?php $f = fn($x) => $x;", "7.3"}}) {
        Validated v = Validate(c.Code, c.Level, c.Level);
        ASSERT_FALSE(v.Syntax.empty()) << c.Level;
        EXPECT_EQ(v.Syntax[0].Info()->Code(), 2014);
        EXPECT_TRUE(v.OfCode(Unsupported).empty());
    }
}

TEST(LanguageLevelsTest, TheFactoryGivesTheBaseClassForUnknownLevels) {
    auto graph = controlflow::ClassRefGraph::Get(std::make_shared<nodes::tables::EmptyTables>());
    auto make = [&](int major, int minor) {
        text::Version version;
        version.Major = major;
        version.Minor = minor;
        version.Build = 7;
        return AnalysisDriverFactory::CreatePhpAnalysisVisitor(version, graph, false);
    };
    for (auto [major, minor] : {std::pair{8, 6}, {5, 3}, {9, 0}, {7, 5}}) {
        auto visitor = make(major, minor);
        EXPECT_EQ(typeid(*visitor), typeid(BasePhpAnalysis)) << major << "." << minor;
    }
    auto v54 = make(5, 4), v74 = make(7, 4), v85 = make(8, 5);
    EXPECT_EQ(typeid(*v54), typeid(Php54Analysis));
    EXPECT_EQ(typeid(*v74), typeid(Php74Analysis));
    EXPECT_EQ(typeid(*v85), typeid(Php85Analysis));
    EXPECT_THROW(BasePhpAnalysis(nullptr, false), std::exception);
    EXPECT_THROW(AnalysisDriverFactory::CreateAnalysisVisitor(nullptr, false), std::exception);
}

TEST(LanguageLevelsTest, LevelSwitchesTurnDeprecationsOnAndOff) {
    struct Case {
        const char16_t* Code;
        const char* Level;
        std::vector<std::string> Expected;
    };
    const std::u16string unset = u"<?php $x = (unset) $a;";
    const std::u16string nullable = u"<?php function f(int $a = null) {}";
    const Case cases[] = {
        {unset.c_str(), "7.1", {}},
        {unset.c_str(), "7.2", {"6403|,(unset),PHP,7.2|(unset) $a"}},
        {unset.c_str(), "7.4", {"6403|,(unset),PHP,7.2|(unset) $a"}},
        {unset.c_str(), "8.0", {"2014|(unset)|(unset) $a"}},
        {unset.c_str(), "8.5", {"2014|(unset)|(unset) $a"}},
        {unset.c_str(), "base", {"6403|,(unset),PHP,7.2|(unset) $a"}},
        {nullable.c_str(), "8.3", {}},
        {nullable.c_str(), "8.4", {"6410|a|int"}},
        {nullable.c_str(), "base", {"6410|a|int"}},
    };
    for (const Case& c : cases) {
        Validated v = Validate(c.Code, c.Level);
        EXPECT_EQ(v.Texts(), c.Expected) << text::Utf16ToUtf8(c.Code) << " at " << c.Level;
    }
    Validated rejected = Validate(unset, "8.0");
    ASSERT_EQ(rejected.Errors.size(), 1u);
    EXPECT_EQ(rejected.Errors[0].Severity(), 3);
    EXPECT_EQ(text::Utf16ToUtf8(rejected.Errors[0].ToString()), "Syntax error: (unset)");
}

TEST(LanguageLevelsTest, UseStatementsReportEachAliasOfAGroup) {
    EXPECT_EQ(UnsupportedTexts(Validate(u"<?php use function A\\f;", "5.5")),
              std::vector<std::string>{"function alias|5.6|use function A\\f;"});
    EXPECT_EQ(UnsupportedTexts(Validate(u"<?php use A\\{function f, const C, D};", "5.5")),
              (std::vector<std::string>{"function alias|5.6|function f", "constant alias|5.6|const C",
                                        "group use declaration|7.0|use A\\{function f, const C, D};"}));
}

TEST(LanguageLevelsTest, EachConstantOfATraitIsReported) {
    EXPECT_EQ(UnsupportedTexts(Validate(u"<?php trait T { const A = 1, B = 2; const C = 3; }", "8.1")),
              std::vector<std::string>(3, "constants in traits|8.2|trait T"));
}

TEST(LanguageLevelsTest, NewWithoutParenthesesKeepsTheParenthesisedReplacement) {
    Validated v = Validate(u"<?php new A(1)->f();", "8.3");
    ASSERT_EQ(v.OfCode(Unsupported).size(), 1u);
    ASSERT_TRUE(v.OfCode(Unsupported)[0]->Text());
    EXPECT_EQ(text::Utf16ToUtf8(*v.OfCode(Unsupported)[0]->Text()), "(new A(1))");
    EXPECT_TRUE(Validate(u"<?php (new A(1))->f();", "8.3").OfCode(Unsupported).empty());
}

TEST(LanguageLevelsTest, FixedWidthSpansStopAtTheEndOfTheText) {
    // A parse error leaves the switch's second default at the very end.
    Validated v = Validate(u"<?php switch ($a) { default: default", "8.2");
    for (const CommonError& error : v.Errors)
        EXPECT_LE(error.Span().End(), static_cast<int32_t>(v.Code.size()));
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing

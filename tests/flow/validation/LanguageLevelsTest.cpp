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

// The code of the report on a construct newer than the level. Its first two arguments are the
// construct's name and the level that introduced it.
constexpr int32_t Unsupported = 6401;

// Renders each report as "construct|level|marked source", for example "function alias|5.6|use
// function A\f;", so one string comparison covers both arguments and the span. Other codes are
// left out.
std::vector<std::string> UnsupportedTexts(const Validated& v) {
    std::vector<std::string> texts;
    for (const CommonError* error : v.OfCode(Unsupported))
        texts.push_back(text::Utf16ToUtf8(error->Args()[0]) + "|" + text::Utf16ToUtf8(error->Args()[1]) + "|" +
                        v.Marked(*error));
    return texts;
}

// Without a third argument to Validate, constructs that a parser at the old level would refuse,
// such as match at 7.4, still reach the analysis, so the level's own report can be compared in
// full.
TEST(LanguageLevelsTest, EachConstructIsReportedBelowItsLevelOnly) {
    for (const LevelRow& row : LevelRows()) {
        SCOPED_TRACE(row.Code);
        std::u16string code = text::Utf8ToUtf16(row.Code);
        std::string expected = std::string(row.Construct) + "|" + row.Since + "|" + row.Marked;
        // Equality, not a search: just below its level the construct must be reported once, with
        // no other unsupported construct beside it.
        EXPECT_EQ(UnsupportedTexts(Validate(code, row.Before)), std::vector<std::string>{expected});
        // The oldest level reports it too, through the whole chain (beside
        // older constructs some snippets need).
        std::vector<std::string> oldest = UnsupportedTexts(Validate(code, "5.4"));
        EXPECT_NE(std::find(oldest.begin(), oldest.end(), expected), oldest.end()) << "at 5.4";
        EXPECT_TRUE(UnsupportedTexts(Validate(code, row.Since)).empty()) << "at " << row.Since;
        // The base level is bound to no version and reports no construct as unsupported, though it
        // does give deprecations, as the level switches below show.
        EXPECT_TRUE(UnsupportedTexts(Validate(code, "base")).empty()) << "at the base level";
    }
}

// What the server sees: the parser reads the file at the project's level, so
// some constructs are syntax errors there and the level never meets them.
TEST(LanguageLevelsTest, AtItsOwnLevelTheParserOrTheLevelReportsEachConstruct) {
    for (const LevelRow& row : LevelRows()) {
        SCOPED_TRACE(row.Code);
        std::u16string code = text::Utf8ToUtf16(row.Code);
        // The third argument sets the level the parser reads at, the second the level of the
        // analysis.
        Validated before = Validate(code, row.Before, row.Before);
        std::vector<std::string> reported = UnsupportedTexts(before);
        // Compares the construct's name alone; the bar ends it, so a longer name with the same
        // beginning does not match.
        bool byLevel = std::any_of(reported.begin(), reported.end(), [&](const std::string& text) {
            return text.starts_with(std::string(row.Construct) + "|");
        });
        EXPECT_TRUE(byLevel || !before.Syntax.empty()) << "at " << row.Before;
        Validated since = Validate(code, row.Since, row.Since);
        // From its own level on, the construct must pass both the parser and the analysis.
        EXPECT_TRUE(since.Syntax.empty()) << "at " << row.Since;
        EXPECT_TRUE(UnsupportedTexts(since).empty()) << "at " << row.Since;
    }
}

TEST(LanguageLevelsTest, OperatorsMarkTheOperatorWithItsBlanks) {
    EXPECT_TRUE(Validate(u"<?php $x = $a ?? $b;", "7.0").Errors.empty());
    // The mark runs from the end of the left operand to the start of the right one, so it takes in
    // the two spaces before the operator and the tab after it.
    EXPECT_EQ(UnsupportedTexts(Validate(u"<?php $x = $a  ??\t$b;", "5.6")),
              std::vector<std::string>{"operator ??|7.0|  ??\t"});
}

TEST(LanguageLevelsTest, AMatchBelowEightStillHasItsArmsChecked) {
    // Reporting the match itself must not end the visit: the repeated arm condition 1 still gets
    // its 433. Texts() renders a report as code, arguments joined by commas, and marked source, so
    // "433||1" has no arguments.
    Validated v = Validate(u"<?php $x = match ($a) { 1 => 'a', 1 => 'b', default => 'c' };", "7.4");
    EXPECT_EQ(v.Texts(), (std::vector<std::string>{"6401|match expression,8.0|match", "433||1"}));
}

TEST(LanguageLevelsTest, AnAttributeBelowEightInformsAndIsNotCheckedFurther) {
    Validated v = Validate(u"<?php #[Attr(1 + $x)] function f() {}", "7.4");
    // The full list shows that neither the unknown class Attr nor the variable in the argument is
    // reported at 7.4. It is an assertion because Errors[0] is read next.
    ASSERT_EQ(v.Texts(), std::vector<std::string>{"6401|attribute,8.0|#[Attr(1 + $x)]"});
    EXPECT_EQ(v.Errors[0].Severity(), 0);
    // From 8.0 on the class is looked up and the arguments are checked as
    // constant expressions.
    EXPECT_EQ(Validate(u"<?php #[Attr(1 + $x)] function f() {}", "8.0").Texts(),
              (std::vector<std::string>{"413|Attr|Attr", "2446||$x"}));
}

// Below 8.0 match is an ordinary name, and so is fn below 7.4, so the parser takes a call and then
// fails on what follows it.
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
        // The syntax error stands in for the level's report; the user does not get both for one
        // construct.
        EXPECT_TRUE(v.OfCode(Unsupported).empty());
    }
}

// The level class is chosen by an exact match of major and minor, not by the nearest known
// version.
TEST(LanguageLevelsTest, TheFactoryGivesTheBaseClassForUnknownLevels) {
    auto graph = controlflow::ClassRefGraph::Get(std::make_shared<nodes::tables::EmptyTables>());
    auto make = [&](int major, int minor) {
        text::Version version;
        version.Major = major;
        // A build number other than zero shows that it plays no part in the choice: 5.4 with build
        // 7 still gives Php54Analysis.
        version.Minor = minor;
        version.Build = 7;
        return AnalysisDriverFactory::CreatePhpAnalysisVisitor(version, graph, false);
    };
    // One version past the newest minor, one below the oldest, one with an unknown major, and one
    // in the gap between 7.4 and 8.0.
    for (auto [major, minor] : {std::pair{8, 6}, {5, 3}, {9, 0}, {7, 5}}) {
        auto visitor = make(major, minor);
        // typeid of the dereferenced pointer gives the exact dynamic type, so a level class
        // derived from the base would fail here.
        EXPECT_EQ(typeid(*visitor), typeid(BasePhpAnalysis)) << major << "." << minor;
    }
    auto v54 = make(5, 4), v74 = make(7, 4), v85 = make(8, 5);
    EXPECT_EQ(typeid(*v54), typeid(Php54Analysis));
    EXPECT_EQ(typeid(*v74), typeid(Php74Analysis));
    EXPECT_EQ(typeid(*v85), typeid(Php85Analysis));
    EXPECT_THROW(BasePhpAnalysis(nullptr, false), std::exception);
    EXPECT_THROW(AnalysisDriverFactory::CreateAnalysisVisitor(nullptr, false), std::exception);
}

// The cast goes from silence at 7.1 to a deprecation from 7.2 and a syntax error from 8.0. The
// base level keeps the deprecation and does not refuse the cast.
TEST(LanguageLevelsTest, LevelSwitchesTurnDeprecationsOnAndOff) {
    struct Case {
        const char16_t* Code;
        const char* Level;
        std::vector<std::string> Expected;
    };
    // The cases hold bare pointers into these two strings, which therefore have to outlive the
    // loop below.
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
    // The refusal comes from the analysis, not the parser, yet it reads as a syntax error and has
    // severity 3, against 0 for the attribute notice above.
    Validated rejected = Validate(unset, "8.0");
    ASSERT_EQ(rejected.Errors.size(), 1u);
    EXPECT_EQ(rejected.Errors[0].Severity(), 3);
    EXPECT_EQ(text::Utf16ToUtf8(rejected.Errors[0].ToString()), "Syntax error: (unset)");
}

TEST(LanguageLevelsTest, UseStatementsReportEachAliasOfAGroup) {
    // A single import marks the whole statement. In a group each function or const entry is marked
    // by itself, the class import D gets no report, and the group syntax is reported last, over
    // the whole statement.
    EXPECT_EQ(UnsupportedTexts(Validate(u"<?php use function A\\f;", "5.5")),
              std::vector<std::string>{"function alias|5.6|use function A\\f;"});
    EXPECT_EQ(UnsupportedTexts(Validate(u"<?php use A\\{function f, const C, D};", "5.5")),
              (std::vector<std::string>{"function alias|5.6|function f", "constant alias|5.6|const C",
                                        "group use declaration|7.0|use A\\{function f, const C, D};"}));
}

// Three constants in two declarations give three equal reports, each marking the trait's header
// and not the constant.
TEST(LanguageLevelsTest, EachConstantOfATraitIsReported) {
    EXPECT_EQ(UnsupportedTexts(Validate(u"<?php trait T { const A = 1, B = 2; const C = 3; }", "8.1")),
              std::vector<std::string>(3, "constants in traits|8.2|trait T"));
}

TEST(LanguageLevelsTest, NewWithoutParenthesesKeepsTheParenthesisedReplacement) {
    Validated v = Validate(u"<?php new A(1)->f();", "8.3");
    // Both assertions guard what follows: the first the index, the second the dereference of a
    // replacement text that may be absent.
    ASSERT_EQ(v.OfCode(Unsupported).size(), 1u);
    ASSERT_TRUE(v.OfCode(Unsupported)[0]->Text());
    // The replacement wraps the new expression alone; the call ->f() stays outside it.
    EXPECT_EQ(text::Utf16ToUtf8(*v.OfCode(Unsupported)[0]->Text()), "(new A(1))");
    EXPECT_TRUE(Validate(u"<?php (new A(1))->f();", "8.3").OfCode(Unsupported).empty());
}

// Makes FixedSpan callable from the test by naming it in a public section; the inherited
// constructors keep the base's arguments.
class SpanProbe final : public BasePhpAnalysis {
public:
    using BasePhpAnalysis::BasePhpAnalysis;
    using BasePhpAnalysis::FixedSpan;
};

TEST(LanguageLevelsTest, FixedWidthSpansStopAtTheEndOfTheText) {
    // A tree whose node would start near the end of its text (a `match` or a
    // `default` cut off by an edit) must not mark past it.
    Validated v = Validate(u"<?php $a;", "8.2");
    // The constructor gets no source text, so the probe visits the tree before it is asked for
    // spans.
    SpanProbe probe(controlflow::ClassRefGraph::Get(std::make_shared<nodes::tables::EmptyTables>()), false);
    probe.VisitGlobalCode(*v.Unit->Ast());
    // The text is 9 characters long. Start 6 with width 3 ends exactly at 9 and is kept; 7 with
    // width 5 would end at 12 and is cut to 2; a start of 20 is pulled back to 9 with width 0. A
    // negative start is not clamped but throws.
    EXPECT_EQ(probe.FixedSpan(6, 3), syntax::Span(6, 3));
    EXPECT_EQ(probe.FixedSpan(7, 5), syntax::Span(7, 2));
    EXPECT_EQ(probe.FixedSpan(20, 7), syntax::Span(9, 0));
    EXPECT_THROW(probe.FixedSpan(-1, 3), std::exception);
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing

/*
 * Turns analysis and parser errors into editor diagnostics and checks code, source, message,
 * severity and tags of the result. An error starts with the severity of its definition; the
 * conventions, a map of configuration keys to words, may then replace it, and the outcome is
 * translated to the editor's scale. ToDiagnostic also takes a null pointer for the conventions.
 * The later tests look at the pieces this rests on: how a severity word is read, how a code's key
 * is spelled, and how parser entries are mapped into the same scale.
 */
#include "services/ErrorUtils.h"

#include "PlainTextSupport.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/FatalErrors.h"
#include "syntax/Warnings.h"
#include "text/LineBreaks.h"
#include "types/errors/ConventionUtils.h"
#include "types/errors/ErrorSink.h"
#include "types/errors/LegacyErrorInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using quorvale::editorconfig::IConventionContext;
using quorvale::languageserver::protocol::DiagnosticSeverity;
using quorvale::languageserver::protocol::DiagnosticTag;
using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::protocol::Range;
using quorvale::languageserver::utils::ErrorUtils;
using quorvale::php::controlflow::ConventionUtils;
using quorvale::php::controlflow::analysis::errors::CommonError;
using quorvale::php::controlflow::analysis::errors::ErrorInfo;
using quorvale::php::controlflow::analysis::errors::ErrorSink;
using quorvale::php::controlflow::analysis::errors::LegacyErrorInfo;
using quorvale::php::syntax::LineBreaks;
using quorvale::php::syntax::Span;

using quorvale::languageserver::services::testing::Conventions;

// A definition of the analysis kind, for the severity table.
class TestInfo final : public ErrorInfo {
public:
    TestInfo(int32_t code, int32_t severity) : ErrorInfo(code, u"Test", severity, 0) {}
    // The single placeholder is filled from the error's arguments, so an error made with "x" must
    // read "Test x".
    std::u16string_view FormatString() const override { return u"Test {0}"; }
};

TEST(ErrorUtilsTest, SyntaxErrorOfAParseBecomesAnErrorDiagnostic) {
    ErrorSink sink;
    std::u16string code = u"<?php\n$a = ;\n";
    // The parser reports into the sink while it runs, so the sink has to exist before the call and
    // is read only afterwards.
    auto unit = quorvale::php::syntax::CodeSourceUnit::ParseCode(code, u"a.php", nullptr, &sink);
    ASSERT_TRUE(sink.HasSyntaxError());
    ASSERT_FALSE(sink.Errors().empty());
    const CommonError& error = sink.Errors().front();
    EXPECT_EQ(error.Info()->Code(), 2014);
    // The parser's syntax error has severity 3, one above the analysis errors' 2; both end up as
    // Error in the diagnostic.
    EXPECT_EQ(error.Severity(), 3);

    auto lines = LineBreaks::Create(code);
    auto diagnostic = ErrorUtils::ToDiagnostic(error, *lines, nullptr);
    EXPECT_EQ(diagnostic.Code, u"PHP2014");
    EXPECT_EQ(diagnostic.Source, u"PHP");
    EXPECT_EQ(diagnostic.Severity, DiagnosticSeverity::Error);
    EXPECT_TRUE(diagnostic.Message->starts_with(u"Syntax error: "))
        << std::string(diagnostic.Message->begin(), diagnostic.Message->end());
    EXPECT_EQ(diagnostic.Range.Start.Line, 1);
    EXPECT_FALSE(diagnostic.Tags.has_value());
}

// Without conventions the own severity maps -1, 0, 1, 2 to Hint, Information, Warning, Error,
// except that code 419 is lowered to a hint. Take code 406 with severity 1 and the general key set
// to "suggestion": the word reads as 0, so the warning becomes Information. An empty word changes
// nothing.
TEST(ErrorUtilsTest, SeverityAfterTheConventions) {
    struct Case {
        int32_t code;
        int32_t ownSeverity;
        std::map<std::u16string, std::u16string> conventions;
        DiagnosticSeverity expected;
    } cases[] = {
        {406, 1, {}, DiagnosticSeverity::Warning},
        {406, 0, {}, DiagnosticSeverity::Information},
        {406, 2, {}, DiagnosticSeverity::Error},
        {406, -1, {}, DiagnosticSeverity::Hint},
        {419, 1, {}, DiagnosticSeverity::Hint}, // unreachable code is shown as a hint
        {406, 1, {{u"php_diagnostic_php0406", u"error"}}, DiagnosticSeverity::Error},
        {406, 1, {{u"php_diagnostic", u"suggestion"}}, DiagnosticSeverity::Information},
        // The code's own key wins over the general one.
        {406, 1, {{u"php_diagnostic_php0406", u"error"}, {u"php_diagnostic", u"none"}}, DiagnosticSeverity::Error},
        // Switched off: hidden when it was information or a hint, else a hint.
        {406, 0, {{u"php_diagnostic_php0406", u"none"}}, ErrorUtils::SeverityOff},
        {421, -1, {{u"php_diagnostic", u"off"}}, ErrorUtils::SeverityOff},
        {406, 1, {{u"php_diagnostic_php0406", u"silent"}}, DiagnosticSeverity::Hint},
        {406, 1, {{u"php_diagnostic_php0406", u""}}, DiagnosticSeverity::Warning},
    };
    auto lines = LineBreaks::Create(u"abc");
    for (const Case& c : cases) {
        CommonError error(std::make_shared<TestInfo>(c.code, c.ownSeverity), Span(0, 1), {u"x"});
        Conventions conventions(c.conventions);
        auto diagnostic = ErrorUtils::ToDiagnostic(error, *lines, &conventions);
        EXPECT_EQ(diagnostic.Severity, c.expected) << c.code << " " << c.ownSeverity;
        // Conventions affect how an error is ranked, never its text, so the message is the same in
        // each row.
        EXPECT_EQ(diagnostic.Message, u"Test x");
    }
}

TEST(ErrorUtilsTest, TagsByCodeUnlessSwitchedOff) {
    auto lines = LineBreaks::Create(u"abc");
    CommonError unreachable(std::make_shared<TestInfo>(419, 1), Span(0, 1));
    auto shown = ErrorUtils::ToDiagnostic(unreachable, *lines, nullptr);
    ASSERT_TRUE(shown.Tags.has_value());
    EXPECT_EQ(*shown.Tags, std::vector<DiagnosticTag>{DiagnosticTag::Unnecessary});
    // Codes are padded with zeros to four digits, so 419 becomes PHP0419. The same padding is used
    // in the convention key below.
    EXPECT_EQ(shown.Code, u"PHP0419");

    Conventions off(std::map<std::u16string, std::u16string>{{u"php_diagnostic_php0419", u"off"}});
    // Switching the code off removes the tag as well; otherwise the editor could still fade the
    // code although its message is off.
    EXPECT_FALSE(ErrorUtils::ToDiagnostic(unreachable, *lines, &off).Tags.has_value());

    CommonError deprecated(std::make_shared<TestInfo>(6403, 1), Span(0, 1));
    EXPECT_EQ(*ErrorUtils::ToDiagnostic(deprecated, *lines, nullptr).Tags,
              std::vector<DiagnosticTag>{DiagnosticTag::Deprecated});
}

// Words are matched in exact case, so "Error" is unknown and gives the default passed in, here 1,
// as the empty text does. When there are colons, the part after the last one decides: "true:error"
// gives 2 and "false:error" also ends in a word, yet the leading "false" wins and gives 4.
TEST(ErrorUtilsTest, SeverityWords) {
    struct Case {
        std::u16string_view value;
        int32_t expected;
    } cases[] = {
        {u"", 1},       {u"none", 4},    {u"silent", 4},      {u"hide", 4},       {u"false", 4},
        {u"off", 4},    {u"true", 1},    {u"on", 1},          {u"fatalerror", 3}, {u"error", 2},
        {u"force", 2},  {u"warning", 1}, {u"message", 0},     {u"suggestion", 0}, {u"autofix", 0},
        {u"Error", 1},  {u"unknown", 1}, {u"false:error", 4}, {u"true:error", 2}, {u"a:b:warning", 1},
        {u"x:none", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConventionUtils::ParseSeverity(c.value, 1), c.expected)
            << std::string(c.value.begin(), c.value.end());
    EXPECT_EQ(ConventionUtils::ConventionName(406), u"php_diagnostic_php0406");
    // Four digits is the least width, not a limit: a longer code is written out in full.
    EXPECT_EQ(ConventionUtils::ConventionName(12345), u"php_diagnostic_php12345");
}

// Severities 0 to 3 pass through unchanged, 4 is folded into 2, and 7 falls back to 0.
TEST(ErrorUtilsTest, ParserEntriesKeepTheirSeverityMapped) {
    EXPECT_EQ(LegacyErrorInfo::FromLegacy(0), 0);
    EXPECT_EQ(LegacyErrorInfo::FromLegacy(1), 1);
    EXPECT_EQ(LegacyErrorInfo::FromLegacy(2), 2);
    EXPECT_EQ(LegacyErrorInfo::FromLegacy(3), 3);
    EXPECT_EQ(LegacyErrorInfo::FromLegacy(4), 2);
    EXPECT_EQ(LegacyErrorInfo::FromLegacy(7), 0);
    auto info = LegacyErrorInfo::Get(quorvale::php::syntax::FatalErrors::syntax_error);
    // Looking up the same parser entry twice gives equal results, so callers may compare
    // definitions directly.
    EXPECT_EQ(info, LegacyErrorInfo::Get(quorvale::php::syntax::FatalErrors::syntax_error));
    EXPECT_EQ(info->Code(), 2014);
    EXPECT_EQ(info->Key(), u"PHP2014");
    EXPECT_EQ(info->Severity(), 3);
}

} // namespace

// The comments that switch diagnostics off: each fixture's lines of code
// whose diagnostics come out with severity 4, the codes a directive or tag
// names, and the overlap rule that decides which diagnostics a span covers.
#include "SuppressionSupport.h"

#include "flow/SuppressionComments.h"
#include "text/Utf.h"
#include "types/errors/CommonError.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvale::php::controlflow::analysis {
namespace {

using testing::SuppressionCases;
using testing::SuppressedLines;

// SuppressedLines parses the fixture afresh for each code, so the codes of one fixture cannot
// influence each other. The lists are compared in order, which is why the expected lines have to
// be ascending.
TEST(SuppressionCommentsTest, EachFixtureSwitchesOffTheLinesOfItsCodes) {
    for (const testing::SuppressionCase& fixture : SuppressionCases())
        for (const auto& [code, lines] : fixture.Expected)
            EXPECT_EQ(SuppressedLines(fixture.Text, code), lines) << fixture.Name << ", code " << code;
}

TEST(SuppressionCommentsTest, ReadsCodesWithoutCultureOrSurprises) {
    struct Row {
        std::u16string_view Text;
        std::optional<int32_t> Code;
    };
    // The "PHP" prefix is optional and matches in either case, leading zeros do not count, and
    // blanks may follow the number but not precede it. 99999999999 does not fit an int32_t and
    // gives no code instead of a wrapped one, and digits outside ASCII are refused. The PHPMD
    // names also begin with "PHP", yet have to be told apart from a number; two of them mean 421,
    // and only with their prefix.
    const Row rows[] = {
        {u"416", 416},
        {u"PHP0416", 416},
        {u"php0416", 416},
        {u"Php416", 416},
        {u"0416  ", 416},
        {u"PHP", std::nullopt},
        {u"PHPX", std::nullopt},
        {u"", std::nullopt},
        {u"416x", std::nullopt},
        {u"4 16", std::nullopt},
        {u"-416", std::nullopt},
        {u"+416", std::nullopt},
        {u" 416", std::nullopt},
        {u"1,000", std::nullopt},
        {u"99999999999", std::nullopt},
        {u"\u0664\u0661\u0666", std::nullopt},
        {u"PHPMD.UnusedLocalVariable", 421},
        {u"PHPMD.UnusedFormalParameter", 421},
        {u"phpmd.unusedlocalvariable", 421},
        {u"PHPMD.UnusedPrivateField", std::nullopt},
        {u"UnusedLocalVariable", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SuppressionComments::TryParseErrorCode(row.Text), row.Code) << quorvale::text::Utf16ToUtf8(row.Text);
}

TEST(SuppressionCommentsTest, ASpanCoversTheDiagnosticsItOverlapsOrTouchesAndKeepsThemListed) {
    // The two diagnostics start with severities 1 and 2, so a change to 4 shows, and so does a
    // mix-up of the two.
    const auto info416 = std::make_shared<const errors::ErrorInfo>(416, u"A", 1, 0);
    const auto info413 = std::make_shared<const errors::ErrorInfo>(413, u"B", 2, 0);
    // Both ends count as touching. Against 10..15, a diagnostic at 15..17 is covered and one at
    // 16..17 is not; 5..10 is covered and 4..9 is not. Code -1 stands for every code and an
    // invalid span for the whole file.
    struct Row {
        const char* What;
        Suppression Off;
        int32_t Start, Length;
        bool Suppressed;
    };
    // The suppression covers 10..15.
    const Row rows[] = {
        {"inside", {416, syntax::Span(10, 5)}, 11, 2, true},
        {"touching its end", {416, syntax::Span(10, 5)}, 15, 2, true},
        {"one past its end", {416, syntax::Span(10, 5)}, 16, 1, false},
        {"touching its start", {416, syntax::Span(10, 5)}, 5, 5, true},
        {"ending one before", {416, syntax::Span(10, 5)}, 4, 5, false},
        {"around it", {416, syntax::Span(10, 5)}, 0, 40, true},
        {"another code", {413, syntax::Span(10, 5)}, 11, 2, false},
        {"every code", {-1, syntax::Span(10, 5)}, 11, 2, true},
        {"the whole file", {416, syntax::Span::Invalid()}, 900, 3, true},
    };
    for (const Row& row : rows) {
        // The second diagnostic is the control: no row has a suppression that matches both its
        // code and its place at 100, so the count can only be 0 or 1.
        std::vector<errors::CommonError> list{errors::CommonError(info416, syntax::Span(row.Start, row.Length)),
                                              errors::CommonError(info413, syntax::Span(100, 1))};
        const Suppression off[] = {row.Off};
        EXPECT_EQ(SuppressionComments::RemoveSuppressed(list, off), row.Suppressed ? 1 : 0) << row.What;
        // Suppressing lowers the severity and removes nothing, and the checks below index into the
        // list.
        ASSERT_EQ(list.size(), 2u) << row.What;
        EXPECT_EQ(list[0].Severity(), row.Suppressed ? 4 : 1) << row.What;
        EXPECT_EQ(list[0].Span(), syntax::Span(row.Start, row.Length)) << row.What;
        EXPECT_EQ(list[1].Severity(), 2) << row.What;
    }
}

TEST(SuppressionCommentsTest, ADiagnosticCoveredTwiceCountsOnce) {
    const auto info = std::make_shared<const errors::ErrorInfo>(416, u"A", 1, 0);
    std::vector<errors::CommonError> list{errors::CommonError(info, syntax::Span(3, 2))};
    // Both entries match the diagnostic at 3..5, the first by its wildcards and the second by code
    // and overlap. Counting matches instead of diagnostics would give 2.
    const Suppression off[] = {{-1, syntax::Span::Invalid()}, {416, syntax::Span(0, 10)}};
    EXPECT_EQ(SuppressionComments::RemoveSuppressed(list, off), 1);
    EXPECT_EQ(list[0].Severity(), 4);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis

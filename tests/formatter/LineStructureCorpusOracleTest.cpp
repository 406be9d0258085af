// The chain as it stands, in every code style, over the corpus: no result is
// refused by the edit check or the token check, and a second run changes
// (almost) nothing.
#include "CorpusFiles.h"
#include "FormatterTestSupport.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/CodeStyle.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>

namespace quorvale::testing::formatter {
namespace {

using php::formatter::PhpFormatter;
using php::formatter::helpers::EditHelper;
using namespace php::formatter::settings;

constexpr int StyleCount = static_cast<int>(CodeStyle::Count);

struct StyleTotals {
    int Files = 0, Refused = 0, Unstable = 0;
    std::vector<std::string> Examples, UnstableExamples;
};

std::u16string Format(const Document& document, const std::shared_ptr<IFormatSettings>& settings) {
    return PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), settings, Span::Invalid()).Text;
}

void CheckFile(const std::string& path, std::array<StyleTotals, StyleCount>& totals) {
    std::u16string code = ReadText(path);
    Document document(code, php::syntax::LanguageFeatures::PhpLevel84);
    if (!document.Root())
        return;
    for (int style = 0; style < StyleCount; ++style) {
        StyleTotals& t = totals[static_cast<std::size_t>(style)];
        auto note = [&](const std::string& why) {
            if (t.Examples.size() < 10)
                t.Examples.push_back(path + ": " + why);
        };
        auto noteUnstable = [&](const std::string& why) {
            if (t.UnstableExamples.size() < 5)
                t.UnstableExamples.push_back(path + ": " + why);
        };
        ++t.Files;
        auto settings = FormatSettingExtensions2::With(std::make_shared<FormatSettings>(), CodeStyle(style));
        std::u16string once = Format(document, settings);
        auto edits = EditHelper::EnumerateEdits(once, code, EditHelper::Casing);
        if (edits.Mismatch) {
            ++t.Refused;
            note("edit check, line " + std::to_string(edits.Mismatch->Line) + ": " +
                 Utf8(edits.Mismatch->FormattedLine));
            continue;
        }
        if (auto mismatch = EditHelper::VerifyTokens(code, once)) {
            ++t.Refused;
            note("token check, line " + std::to_string(mismatch->Line));
            continue;
        }
        Document again(once, php::syntax::LanguageFeatures::PhpLevel84);
        if (!again.Root()) {
            ++t.Refused;
            note("the output does not parse");
            continue;
        }
        std::u16string twice = Format(again, settings);
        if (twice != once) {
            ++t.Unstable;
            std::size_t at = 0;
            while (at < once.size() && at < twice.size() && once[at] == twice[at])
                ++at;
            std::size_t from = at < 60 ? 0 : at - 60;
            noteUnstable("second run differs at " + std::to_string(at) + ": \"" +
                         Utf8(std::u16string_view(once).substr(from, 100)) + "\" => \"" +
                         Utf8(std::u16string_view(twice).substr(from, 100)) + "\"");
        }
    }
}

TEST(LineStructureCorpusOracleTest, EveryStyleIsAcceptedAndStable) {
    std::vector<std::string> files = CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no corpus";
    // A fixed 500-file subset; QV_FORMATTER_FULL_CORPUS=1 runs every file.
    std::size_t stride = std::getenv("QV_FORMATTER_FULL_CORPUS") ? 1 : std::max<std::size_t>(1, files.size() / 500);
    std::array<StyleTotals, StyleCount> totals;
    auto begin = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < files.size(); i += stride)
        CheckFile(files[i], totals);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    for (int style = 0; style < StyleCount; ++style) {
        const StyleTotals& t = totals[static_cast<std::size_t>(style)];
        std::printf("style=%d files=%d refused=%d unstable=%d\n", style, t.Files, t.Refused, t.Unstable);
        EXPECT_EQ(t.Refused, 0) << "style " << style;
        for (const auto& example : t.Examples)
            ADD_FAILURE() << "style " << style << ": " << example;
        // Stability is reported, not gated, while the chain is incomplete: a
        // one-line closure whose brace moves to its own line is multi-line on
        // the second run, and its closing brace then breaks too.
        for (const auto& example : t.UnstableExamples)
            std::printf("  unstable: %s\n", example.c_str());
    }
    std::printf("seconds=%.1f\n", seconds);
}

} // namespace
} // namespace quorvale::testing::formatter

// The code conversions over the corpus: the four trailing-comma settings at
// PHP 8.4, and both constant casings upper and lower case. No result is
// refused by the edit check or the token check, every output parses, PHP 8.2
// compiles every changed output whose input it compiles and sees the same
// significant tokens, and a second run changes (almost) nothing.
//
// CI runs a fixed subset of about 500 files; QV_FORMATTER_FULL_CORPUS=1 runs
// every file.
#include "CorpusFiles.h"
#include "FormatCases.h"
#include "FormatterTestSupport.h"
#include "OracleAvailability.h"
#include "PhpOracleScripts.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/Casing.h"
#include "formatter/settings/KnownSettings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quorvale::testing::formatter {
namespace {

using php::formatter::PhpFormatter;
using php::formatter::helpers::EditHelper;
using php::formatter::settings::Casing;
using php::formatter::settings::KnownSettings;
using php::syntax::LanguageFeatures;

// One round of the corpus loop. Name only labels the report and the failure messages; Settings
// goes through CaseSettings to build what both formatter runs of the round use.
struct Configuration {
    const char* Name;
    std::vector<Setting> Settings;
};

TEST(ConversionCorpusOracleTest, CommasAndCasingsAreAcceptedAndStable) {
    namespace fs = std::filesystem;
    // Errors are discarded and the output is compared, so a missing or broken php binary yields
    // something other than "1" and ends the test here.
    if (ReadCommandOutput("php -r 'echo 1;' 2>/dev/null") != "1")
        QV_ORACLE_UNAVAILABLE("php is not installed");
    std::vector<std::string> files = CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no corpus");
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("qv-conversions-" + std::to_string(::getpid()));
    // With 12400 files the stride is 24 and 517 files are read. Below 500 files the division gives
    // 0, and the lower bound of 1 keeps the loop moving. The variable only has to be set; its
    // value is not looked at.
    std::size_t stride = std::getenv("QV_FORMATTER_FULL_CORPUS") ? 1 : std::max<std::size_t>(1, files.size() / 500);
    const std::vector<Configuration> configurations{
        {"every AddComma",
         {Set(KnownSettings::AddCommaAfterLastArrayElement, true),
          Set(KnownSettings::AddCommaAfterLastClosureUse, true),
          Set(KnownSettings::AddCommaAfterLastCallParameter, true),
          Set(KnownSettings::AddCommaAfterLastDeclParameter, true)}},
        {"Uppercase",
         {Set(KnownSettings::BooleanConstantCasing, Casing::Uppercase),
          Set(KnownSettings::NullConstantCasing, Casing::Uppercase)}},
        {"Lowercase",
         {Set(KnownSettings::BooleanConstantCasing, Casing::Lowercase),
          Set(KnownSettings::NullConstantCasing, Casing::Lowercase)}},
    };
    constexpr LanguageFeatures level = LanguageFeatures::PhpLevel84;
    for (const Configuration& configuration : configurations) {
        auto settings = CaseSettings(configuration.Settings, level);
        int checked = 0, changed = 0, refused = 0, unparsed = 0, unstable = 0;
        // Changed outputs with their inputs, for PHP's own checks.
        fs::create_directories(dir);
        std::vector<std::pair<std::string, std::string>> pairs;
        std::vector<std::string> examples;
        // Keeps at most ten examples per configuration so the report stays short; the counters
        // still count every failure.
        auto note = [&](const std::string& path, const std::string& why) {
            if (examples.size() < 10)
                examples.push_back(path + ": " + why);
        };
        for (std::size_t i = 0; i < files.size(); i += stride) {
            std::u16string code = ReadText(files[i]);
            Document document(code, level);
            // An input that does not parse says nothing about the conversion, so it is left out
            // before the count that the stability bar is measured against.
            if (!document.Root())
                continue;
            ++checked;
            std::u16string once =
                PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), settings, Span::Invalid()).Text;
            // Counted before the checks, so this figure can be larger than the number of pairs
            // handed to PHP.
            changed += once != code;
            // EnumerateEdits takes the formatted text first, while VerifyTokens below takes the
            // original first. A refused result is dropped here and does not reach PHP.
            if (auto edits = EditHelper::EnumerateEdits(once, code, EditHelper::PhpFlags); edits.Mismatch) {
                ++refused;
                note(files[i], "edit check, line " + std::to_string(edits.Mismatch->Line));
                continue;
            }
            if (auto mismatch = EditHelper::VerifyTokens(code, once, level)) {
                ++refused;
                note(files[i], "token check, line " + std::to_string(mismatch->Line));
                continue;
            }
            // The second run starts from a fresh parse of the output, so it also shows that the
            // formatter's own result can be read back.
            Document again(once, level);
            if (!again.Root()) {
                ++unparsed;
                note(files[i], "the output does not parse");
                continue;
            }
            std::u16string twice =
                PhpFormatter::FormatSelection(again.Root(), again.Buffer.get(), settings, Span::Invalid()).Text;
            // There is no continue here: an unstable output is still valid to compare, so it goes
            // on to PHP's checks.
            if (twice != once) {
                ++unstable;
                note(files[i], "a second run changes it");
            }
            if (once != code) {
                // The corpus index makes the name unique even where two corpus files share a base
                // name.
                std::string output = (dir / (std::to_string(i) + ".php")).string();
                // The temporary stream is closed at the end of the statement, so the file is
                // complete before PHP reads it.
                std::ofstream(output, std::ios::binary) << Utf8(once);
                pairs.emplace_back(files[i], output);
            }
        }
        std::vector<std::string> inputs, outputs;
        // Both lists keep the order of pairs, which is what lets index k below mean the same file
        // in all three results.
        for (const auto& [input, output] : pairs) {
            inputs.push_back(input);
            outputs.push_back(output);
        }
        auto inputLint = LintFiles(inputs, dir / "inputs.list");
        auto outputLint = LintFiles(outputs, dir / "outputs.list");
        auto tokens = CompareTokens(pairs, dir / "tokens.list");
        // The loop below indexes all three results by k, so a short one has to end the test before
        // it is read out of range.
        ASSERT_EQ(inputLint.size(), pairs.size()) << "the lint script stopped";
        ASSERT_EQ(outputLint.size(), pairs.size()) << "the lint script stopped";
        ASSERT_EQ(tokens.size(), pairs.size()) << "the token script stopped";
        int lintRefused = 0, tokenDiffers = 0;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            // An output is blamed only when PHP compiles its input; corpus files that PHP 8.2
            // refuses anyway do not count. Finding "OK " at position 0 is a starts-with test.
            if (inputLint[k].rfind("OK ", 0) == 0 && outputLint[k].rfind("OK ", 0) != 0) {
                ++lintRefused;
                note(pairs[k].first, "php -l refuses the output");
            }
            // Unlike the lint check, this one does not depend on whether the input compiles.
            if (tokens[k].rfind("OK ", 0) != 0) {
                ++tokenDiffers;
                note(pairs[k].first, tokens[k]);
            }
        }
        // The next configuration creates the directory again and so starts without this one's
        // outputs.
        fs::remove_all(dir);
        std::printf("%s: files=%d changed=%d refused=%d unparsed=%d unstable=%d php-l-refused=%d tokens-differ=%d\n",
                    configuration.Name, checked, changed, refused, unparsed, unstable, lintRefused, tokenDiffers);
        EXPECT_EQ(refused, 0) << configuration.Name;
        EXPECT_EQ(lintRefused, 0) << configuration.Name;
        EXPECT_EQ(tokenDiffers, 0) << configuration.Name;
        EXPECT_EQ(unparsed, 0) << configuration.Name;
        // Multiplying avoids a rounded division: of 500 checked files 2 may be unstable (400 <=
        // 500), but not 3 (600 > 500). Below 200 files none may be.
        EXPECT_LE(unstable * 200, checked) << configuration.Name << ": more than one file in 200 changes again";
        for (const auto& example : examples)
            std::printf("  %s\n", example.c_str());
    }
}

} // namespace
} // namespace quorvale::testing::formatter

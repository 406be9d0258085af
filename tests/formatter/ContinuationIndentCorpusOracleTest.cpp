// Continuation indentation over the corpus subset the line-structure test
// reads: with MultilineExprsIndent None, Leave, Indent and NewIndent no result
// is refused by the edit check or the token check, a second run changes
// almost nothing, and PHP 8.2 compiles every changed output whose input it
// compiles and sees the same significant tokens; NewIndent's resumed token reading equals the plain one and
// the indexed sibling walk the plain one on every file.
//
// QV_FORMATTER_FULL_CORPUS=1 runs every file.
#include "ContinuationReference.h"
#include "CorpusFiles.h"
#include "FormatterTestSupport.h"
#include "OracleAvailability.h"
#include "PhpOracleScripts.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/MultilineExpression.h"
#include "formatter/settings/SettingValue.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace quorvale::testing::formatter {
namespace {

using namespace php::formatter;
using helpers::EditHelper;
using settings::MultilineExpression;

// The position in this array, not the enum's value, indexes the totals and names the output
// directories; the printed lines show the enum's value.
constexpr std::array<MultilineExpression, 4> Modes{MultilineExpression::None, MultilineExpression::Leave,
                                                   MultilineExpression::Indent, MultilineExpression::NewIndent};
/// The plain forms read a construct from its start for every line: files up
/// to this size keep the comparison quick.
constexpr std::size_t PlainLimit = 64 * 1024;

// Refused and Unstable never count the same run, since a refused output is not formatted again.
// Both share the list of at most ten examples. Seconds covers the first formatting only, without
// the checks or the second run.
struct ModeTotals {
    int Files = 0, Refused = 0, Unstable = 0;
    double Seconds = 0;
    std::vector<std::string> Examples;
    /// Changed outputs on disk beside their inputs, and PHP's verdicts on them.
    std::vector<std::pair<std::string, std::string>> Pairs;
    PhpVerdicts Php;
};

struct Results {
    std::array<ModeTotals, Modes.size()> Totals;
    int Compared = 0, ReadLines = 0, ReadDiffering = 0, SiblingElements = 0, SiblingDiffering = 0;
    // Tells verdicts that PHP really gave from ones that were never filled in.
    bool PhpChecked = false;
    std::vector<std::string> ReadExamples;
};

std::shared_ptr<settings::FormatSettings> ModeSettings(MultilineExpression mode) {
    auto s = std::make_shared<settings::FormatSettings>();
    s->SetSettingValue(settings::KnownSettings::MultilineExprsIndent,
                       settings::ToSettingValue<MultilineExpression>(mode));
    return s;
}

// With the invalid span no selection applies and the whole file is formatted. The caller must have
// made sure that the document has a root.
std::u16string Format(const Document& document, MultilineExpression mode) {
    return PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), ModeSettings(mode), Span::Invalid())
        .Text;
}

// The whole corpus run happens once, on the first call, and the tests in this process share its
// result through the static. Whichever test comes first pays for it; the others only read and
// judge.
const Results& Corpus() {
    static Results results = [] {
        namespace fs = std::filesystem;
        Results r;
        std::vector<std::string> files = CorpusFiles();
        const bool php = PhpAvailable();
        // The process id keeps test processes that run side by side out of each other's files.
        const fs::path dir = fs::temp_directory_path() / ("qv-continuation-" + std::to_string(::getpid()));
        if (php)
            for (std::size_t m = 0; m < Modes.size(); ++m)
                fs::create_directories(dir / std::to_string(m));
        // Takes every n-th file so that roughly 500 are read: 2300 files give a stride of 4 and
        // 575 files. Below 500 files the division gives 0, and without the lower bound of 1 the
        // loop would never advance. The variable only has to exist; its value is not looked at.
        std::size_t stride = std::getenv("QV_FORMATTER_FULL_CORPUS") ? 1 : std::max<std::size_t>(1, files.size() / 500);
        for (std::size_t i = 0; i < files.size(); i += stride) {
            const std::string& path = files[i];
            std::u16string code = ReadText(path);
            Document document(code);
            // An input that does not parse is left out before any counter moves, so it does not
            // dilute the unstable rate.
            if (!document.Root())
                continue;
            for (std::size_t m = 0; m < Modes.size(); ++m) {
                ModeTotals& t = r.Totals[m];
                ++t.Files;
                auto begin = std::chrono::steady_clock::now();
                std::u16string once = Format(document, Modes[m]);
                t.Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                // The checks run from the edit check over the token check to parsing, and the
                // first one that fails gives the reason. The line of the mismatch goes into the
                // example.
                auto edits = EditHelper::EnumerateEdits(once, code, EditHelper::PhpFlags);
                bool refused = edits.Mismatch.has_value();
                std::string why = refused ? "edit check, line " + std::to_string(edits.Mismatch->Line) : "";
                if (!refused)
                    if (auto mismatch = EditHelper::VerifyTokens(code, once)) {
                        refused = true;
                        why = "token check, line " + std::to_string(mismatch->Line);
                    }
                // Parsed even if the output is already refused; the tree serves both the check
                // that the output parses and the second run.
                Document again(once);
                if (!refused && !again.Root()) {
                    refused = true;
                    why = "the output does not parse";
                }
                if (refused) {
                    ++t.Refused;
                    if (t.Examples.size() < 10)
                        t.Examples.push_back(path + ": " + why);
                    // Goes on with the next mode, not the next file. A refused output is therefore
                    // neither tested for stability nor given to PHP.
                    continue;
                }
                if (Format(again, Modes[m]) != once) {
                    ++t.Unstable;
                    if (t.Examples.size() < 10)
                        t.Examples.push_back(path + ": a second run changes it");
                }
                // An unchanged output would only compare the input with itself. An unstable one
                // still goes to PHP, because its first result has to be valid all the same.
                if (php && once != code) {
                    // Named after the index of the input, so files with the same name in different
                    // corpus directories do not overwrite each other.
                    std::string output = (dir / std::to_string(m) / (std::to_string(i) + ".php")).string();
                    // The temporary stream is closed at the end of the statement, so the file is
                    // complete on disk before PHP reads it.
                    std::ofstream(output, std::ios::binary) << Utf8(once);
                    t.Pairs.emplace_back(path, output);
                }
            }
            // Stands after the loop over the modes, so large files are still formatted and only
            // miss the slow comparisons. The size counts UTF-16 units, not bytes. The comparisons
            // below take no mode and run once per file.
            if (code.size() > PlainLimit)
                continue;
            ++r.Compared;
            ReadingDifference reading = CompareReadings(document);
            r.ReadLines += reading.Lines;
            r.ReadDiffering += reading.Differing;
            if (reading.Differing && r.ReadExamples.size() < 5)
                r.ReadExamples.push_back(path + reading.First);
            SiblingDifference siblings = CompareSiblingWalks(document);
            r.SiblingElements += siblings.Elements;
            r.SiblingDiffering += siblings.Differing;
        }
        // PHP gets all pairs of a mode in one go, after the last file is formatted. The directory
        // may be removed only after every mode is checked, since the pairs point into it.
        if (php) {
            for (std::size_t m = 0; m < Modes.size(); ++m)
                r.Totals[m].Php = CheckWithPhp(r.Totals[m].Pairs, dir / std::to_string(m));
            r.PhpChecked = true;
            fs::remove_all(dir);
        }
        return r;
    }();
    return results;
}

class ContinuationIndentCorpusOracleTest : public ::testing::Test {
protected:
    // Skipping here keeps the test bodies from running at all. Without a corpus the last test
    // would otherwise fail, as it demands that some lines were read.
    void SetUp() override {
        if (CorpusFiles().empty())
            GTEST_SKIP() << "no corpus";
    }
};

// No refusal is tolerated, while a few unstable files are: with 500 files, 2 pass (400 is not
// above 500) and 3 fail (600 is).
TEST_F(ContinuationIndentCorpusOracleTest, EveryModeIsAcceptedAndStable) {
    const Results& r = Corpus();
    for (std::size_t m = 0; m < Modes.size(); ++m) {
        const ModeTotals& t = r.Totals[m];
        std::printf("MultilineExprsIndent=%d files=%d refused=%d unstable=%d (%.2f%%) seconds=%.1f\n",
                    static_cast<int>(Modes[m]), t.Files, t.Refused, t.Unstable,
                    t.Files ? 100.0 * t.Unstable / t.Files : 0.0, t.Seconds);
        for (const auto& example : t.Examples)
            std::printf("  %s\n", example.c_str());
        EXPECT_EQ(t.Refused, 0) << "mode " << static_cast<int>(Modes[m]);
        // A second run changes at most one file in 200.
        EXPECT_LE(t.Unstable * 200, t.Files) << "mode " << static_cast<int>(Modes[m]);
    }
}

TEST_F(ContinuationIndentCorpusOracleTest, PhpAcceptsEveryMode) {
    const Results& r = Corpus();
    if (!r.PhpChecked)
        QV_ORACLE_UNAVAILABLE("php is not installed");
    for (std::size_t m = 0; m < Modes.size(); ++m) {
        const ModeTotals& t = r.Totals[m];
        std::printf("MultilineExprsIndent=%d changed=%zu php-l-refused=%d tokens-differ=%d\n",
                    static_cast<int>(Modes[m]), t.Pairs.size(), t.Php.LintRefused, t.Php.TokensDiffer);
        // A script that stopped early has judged only part of the files, so zeros in the two
        // counts below would prove nothing.
        EXPECT_TRUE(t.Php.Complete) << "a PHP script stopped, mode " << static_cast<int>(Modes[m]);
        EXPECT_EQ(t.Php.LintRefused, 0) << "mode " << static_cast<int>(Modes[m]);
        EXPECT_EQ(t.Php.TokensDiffer, 0) << "mode " << static_cast<int>(Modes[m]);
        // Each example is reported as a failure of its own that names the mode, and the loop goes
        // on to the next.
        for (const auto& example : t.Php.Examples)
            ADD_FAILURE() << "mode " << static_cast<int>(Modes[m]) << ": " << example;
    }
}

TEST_F(ContinuationIndentCorpusOracleTest, FastFormsEqualThePlainForms) {
    const Results& r = Corpus();
    std::printf("files compared=%d NewIndent lines=%d differing=%d; sibling walks=%d differing=%d\n", r.Compared,
                r.ReadLines, r.ReadDiffering, r.SiblingElements, r.SiblingDiffering);
    EXPECT_EQ(r.ReadDiffering, 0);
    for (const auto& example : r.ReadExamples)
        ADD_FAILURE() << "NewIndent's resumed reading differs: " << example;
    EXPECT_EQ(r.SiblingDiffering, 0);
    // Keeps the test from passing on nothing: zero differences mean little if no line was
    // compared.
    EXPECT_GT(r.ReadLines, 0);
}

} // namespace
} // namespace quorvale::testing::formatter

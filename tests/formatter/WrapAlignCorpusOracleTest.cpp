// Every Wrap setting Always (and OnEveryItem) with every Align setting on,
// over the corpus: no result is refused by the edit check or the token check,
// every output parses, PHP 8.2 compiles every changed output whose input it
// compiles and sees the same significant tokens, and the answers kept per
// list and group for the run equal those computed at every question. The
// 168,000-item array of domains.php must stay linear.
//
// CI runs a fixed subset of about 500 files; QV_FORMATTER_FULL_CORPUS=1 runs
// every file.
#include "ChainCases.h"
#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "PhpOracleScripts.h"
#include "formatter/AligningComposer.h"
#include "formatter/ElementsWrapComposer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace quorvale::testing::formatter {
namespace {

using php::formatter::AligningComposer;
using php::formatter::ElementsWrapComposer;
using php::formatter::PhpFormatter;
using php::formatter::helpers::EditHelper;
using php::formatter::settings::Wrap;

std::u16string Format(const Document& document, const std::vector<Setting>& settings) {
    return PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), CaseSettings(settings),
                                         Span::Invalid())
        .Text;
}

void SetPlain(bool plain) {
    ElementsWrapComposer::SetPlainForm(plain);
    AligningComposer::SetPlainForm(plain);
}

TEST(WrapAlignCorpusOracleTest, EveryWrapAndAlignmentIsAccepted) {
    namespace fs = std::filesystem;
    std::vector<std::string> files = CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no corpus";
    if (!PhpAvailable())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    std::size_t stride = std::getenv("QV_FORMATTER_FULL_CORPUS") ? 1 : std::max<std::size_t>(1, files.size() / 500);
    const fs::path dir = fs::temp_directory_path() / ("qv-wrap-align-" + std::to_string(::getpid()));
    for (Wrap wrap : {Wrap::Always, Wrap::OnEveryItem}) {
        auto settings = EveryWrapAndAlignment(wrap);
        int checked = 0, refused = 0, unparsed = 0, plainDiffers = 0, changed = 0;
        std::vector<std::string> examples;
        // Changed outputs beside their inputs, for PHP's own checks.
        fs::create_directories(dir);
        std::vector<std::pair<std::string, std::string>> pairs;
        auto begin = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < files.size(); i += stride) {
            std::u16string code = ReadText(files[i]);
            Document document(code);
            if (!document.Root())
                continue;
            ++checked;
            std::u16string out = Format(document, settings);
            changed += out != code;
            auto note = [&](const std::string& why) {
                if (examples.size() < 10)
                    examples.push_back(files[i] + ": " + why);
            };
            if (auto edits = EditHelper::EnumerateEdits(out, code, EditHelper::Casing); edits.Mismatch) {
                ++refused;
                note("edit check, line " + std::to_string(edits.Mismatch->Line));
                continue;
            }
            if (auto mismatch = EditHelper::VerifyTokens(code, out)) {
                ++refused;
                note("token check, line " + std::to_string(mismatch->Line));
                continue;
            }
            if (!Document(out).Root()) {
                ++unparsed;
                note("the output does not parse");
            } else if (out != code) {
                std::string output = (dir / (std::to_string(i) + ".php")).string();
                std::ofstream(output, std::ios::binary) << Utf8(out);
                pairs.emplace_back(files[i], output);
            }
            // The plain form on every fourth file keeps the run short.
            if ((i / stride) % 4 == 0) {
                SetPlain(true);
                std::u16string plain = Format(document, settings);
                SetPlain(false);
                if (plain != out) {
                    ++plainDiffers;
                    note("the plain form differs");
                }
            }
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        PhpVerdicts php = CheckWithPhp(pairs, dir);
        fs::remove_all(dir);
        std::printf("wrap=%d files=%d changed=%d refused=%d unparsed=%d plain-differs=%d php-l-refused=%d "
                    "tokens-differ=%d seconds=%.1f\n",
                    static_cast<int>(wrap), checked, changed, refused, unparsed, plainDiffers, php.LintRefused,
                    php.TokensDiffer, seconds);
        EXPECT_EQ(refused, 0);
        EXPECT_EQ(unparsed, 0);
        EXPECT_EQ(plainDiffers, 0);
        EXPECT_TRUE(php.Complete) << "a PHP script stopped";
        EXPECT_EQ(php.LintRefused, 0);
        EXPECT_EQ(php.TokensDiffer, 0);
        for (const auto& example : examples)
            ADD_FAILURE() << example;
        for (const auto& example : php.Examples)
            ADD_FAILURE() << example;
    }
}

TEST(WrapAlignCorpusOracleTest, TheLongArrayStaysLinear) {
    const char* path = "/usr/share/mediawiki/extensions-core/SecureLinkFixer/domains.php";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no domains.php";
    std::u16string code = ReadText(path);
    Document document(code);
    ASSERT_NE(document.Root(), nullptr);
    auto timed = [&](const std::vector<Setting>& settings, std::u16string& out) {
        auto begin = std::chrono::steady_clock::now();
        out = Format(document, settings);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    std::u16string plain, out;
    // The first run lexes the token buffer.
    timed({}, plain);
    double defaults = timed({}, plain);
    double seconds = timed(EveryWrapAndAlignment(Wrap::Always), out);
    std::printf("domains.php: %zu units, default chain %.3f s, every wrap and alignment %.3f s\n", code.size(),
                defaults, seconds);
    EXPECT_FALSE(EditHelper::EnumerateEdits(out, code, EditHelper::Casing).Mismatch);
    EXPECT_FALSE(EditHelper::VerifyTokens(code, out));
    // A quadratic path over 168,000 items takes minutes; a linear one well
    // under a second on a developer machine. The bound leaves room for
    // sanitiser and loaded CI builds.
    EXPECT_LT(seconds, 20.0);
}

TEST(WrapAlignCorpusOracleTest, LongArgumentListsStayLinear) {
    // Calls, constructors, isset and unset with 30,000 arguments over lines.
    std::u16string list;
    for (int i = 0; i < 30000; ++i)
        list += (i ? (i % 7 ? u", $v" : u",\n$v") : u"$v") + text::Utf8ToUtf16(std::to_string(i));
    std::u16string code = u"<?php\nf(" + list + u");\nnew A(" + list + u");\n$o->m(" + list + u")->n(" + list +
                          u");\nif (isset(" + list + u")) {\n}\nunset(" + list + u");\n";
    Document document(code);
    ASSERT_NE(document.Root(), nullptr);
    for (Wrap wrap : {Wrap::OnEveryItem, Wrap::Always}) {
        auto begin = std::chrono::steady_clock::now();
        std::u16string out = Format(document, EveryWrapAndAlignment(wrap));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("30,000 arguments, wrap=%d: %.3f s\n", static_cast<int>(wrap), seconds);
        EXPECT_FALSE(EditHelper::VerifyTokens(code, out));
        EXPECT_LT(seconds, 20.0);
    }
}

} // namespace
} // namespace quorvale::testing::formatter

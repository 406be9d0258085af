// The glue table formatted in every style, with and without spaces around
// ".", as PHP itself reads it: each output compiles, and token_get_all sees
// the significant tokens of the input.
#include "FormatterCases.h"
#include "GlueTable.h"
#include "OracleAvailability.h"
#include "PhpOracleScripts.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvale::testing::formatter {
namespace {

namespace fs = std::filesystem;
using php::formatter::settings::CodeStyle;
using php::formatter::settings::KnownSettings;

TEST(GlueGuardOracleTest, PhpReadsEveryStyleOfTheGlueTableAsItsInput) {
    // Runs a one-line script instead of looking for a binary, so a php that is present but can't
    // run counts as absent too. Its error output is dropped, to leave exactly "1" on success.
    if (ReadCommandOutput("php -r 'echo 1;' 2>/dev/null") != "1")
        QV_ORACLE_UNAVAILABLE("php is not installed");
    // The process id keeps test processes that run at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("qv-glue-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::u16string table = GlueTable();
    fs::path input = dir / "input.php";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before php
    // opens the file.
    std::ofstream(input, std::ios::binary) << Utf8(table);
    std::vector<std::string> outputs, names;
    for (int style = 0; style < static_cast<int>(CodeStyle::Count); ++style)
        for (bool concatenationSpaces : {true, false}) {
            StyledCase c{"glue table",
                         table,
                         {Set(KnownSettings::SpaceAroundConcatenation, concatenationSpaces)},
                         {},
                         CodeStyle(style)};
            fs::path output = dir / ("style" + std::to_string(style) + (concatenationSpaces ? "" : "-tight") + ".php");
            std::ofstream(output, std::ios::binary) << Utf8(FormatStyled(c));
            outputs.push_back(output.string());
        }
    auto lint = LintFiles(outputs, dir / "lint.list");
    // The loop below would pass on an empty list, so the number of lines is checked first: one per
    // output file.
    EXPECT_EQ(lint.size(), outputs.size()) << "the lint script stopped";
    for (const auto& line : lint)
        EXPECT_EQ(line.rfind("OK ", 0), 0u) << line;
    std::vector<std::pair<std::string, std::string>> pairs;
    // The same input stands on the left of each pair; only the styled output changes.
    for (const auto& output : outputs)
        pairs.emplace_back(input.string(), output);
    auto tokens = CompareTokens(pairs, dir / "tokens.list");
    EXPECT_EQ(tokens.size(), outputs.size()) << "the token script stopped";
    for (const auto& line : tokens)
        EXPECT_EQ(line.rfind("OK ", 0), 0u) << line;
    // Reached after failed checks too, since EXPECT doesn't leave the test.
    fs::remove_all(dir);
}

} // namespace
} // namespace quorvale::testing::formatter

// The "phpcs:" directives against Debian's code sniffer: one phpcs run over
// every fixture that holds only such directives, with a standard whose one
// sniff warns on every line (tools/oracles/QvEveryLine). A line of code phpcs
// leaves without its warning is a line it switched off; ours are the lines
// whose diagnostic the suppressions lower to severity 4. Each line where the
// two disagree must be a row of tests/flow/SuppressionPhpcsDifferences.tsv,
// and each row must still be a disagreement.
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "SuppressionSupport.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace quorvale::php::controlflow::analysis {
namespace {

namespace fs = std::filesystem;

const std::string DifferencesPath = QV_SOURCE_DIR "/tests/flow/SuppressionPhpcsDifferences.tsv";

/// One line of one fixture where the two sides disagree: whether we switch it
/// off, whether phpcs does.
using Difference = std::tuple<std::string, int32_t, bool, bool>;

std::string OnOff(bool off) { return off ? "off" : "on"; }

/// The rows of the table. Where we switch off a line phpcs leaves on, the
/// row must be one of the column rule's: for everything else phpcs must
/// switch off at least what we do.
std::set<Difference> CommittedDifferences() {
    std::set<Difference> rows;
    std::ifstream in(DifferencesPath);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, number, ours, phpcs, why;
        std::getline(fields, name, '\t');
        std::getline(fields, number, '\t');
        std::getline(fields, ours, '\t');
        std::getline(fields, phpcs, '\t');
        std::getline(fields, why);
        if (ours == "off" && phpcs == "on")
            EXPECT_TRUE(why.starts_with("column:")) << "only the column rule may switch off more than phpcs: " << line;
        rows.insert({name, std::stoi(number), ours == "off", phpcs == "off"});
    }
    return rows;
}

TEST(SuppressionPhpcsOracleTest, TheCodeSnifferSwitchesOffTheLinesWeDo) {
    if (quorvale::testing::ReadCommandOutput("command -v phpcs").empty())
        QV_ORACLE_UNAVAILABLE("phpcs is not installed (Debian package php-codesniffer)");

    const fs::path dir = fs::temp_directory_path() / ("qv-suppression-phpcs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<const testing::SuppressionCase*> fixtures;
    for (const testing::SuppressionCase& fixture : testing::SuppressionCases()) {
        if (!fixture.CodeSniffer)
            continue;
        fixtures.push_back(&fixture);
        std::ofstream(dir / (fixture.Name + ".php"), std::ios::binary) << quorvale::text::Utf16ToUtf8(fixture.Text);
    }
    ASSERT_FALSE(fixtures.empty());

    const std::string output = quorvale::testing::ReadCommandOutput(
        "phpcs -q --no-cache --report=emacs --standard='" QV_SOURCE_DIR "/tools/oracles/QvEveryLine/ruleset.xml' '" +
        dir.string() + "' 2>&1");
    fs::remove_all(dir);

    // "<dir>/<name>.php:<line>:<column>: warning - line"
    static const std::regex row("/([\\w]+)\\.php:(\\d+):\\d+: warning");
    std::map<std::string, std::set<int32_t>> reported;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (std::smatch m; std::regex_search(line, m, row))
            reported[m[1].str()].insert(std::stoi(m[2].str()));
    // A file phpcs skipped as a whole has no row; a run that failed has none at all.
    ASSERT_TRUE(reported.contains("enable_alone")) << "phpcs reported nothing usable:\n" << output;

    std::set<Difference> differences;
    int32_t agreed = 0;
    for (const testing::SuppressionCase* fixture : fixtures) {
        const std::vector<int32_t> oursOff = testing::SuppressedLines(fixture->Text, 416);
        const std::set<int32_t>& warned = reported[fixture->Name];
        for (int32_t line : testing::CodeLines(fixture->Text)) {
            const bool ours = std::find(oursOff.begin(), oursOff.end(), line) != oursOff.end();
            const bool phpcs = !warned.contains(line);
            if (ours == phpcs)
                ++agreed;
            else
                differences.insert({fixture->Name, line, ours, phpcs});
        }
    }

    const std::set<Difference> committed = CommittedDifferences();
    std::ostringstream unexpected, stale;
    for (const Difference& d : differences)
        if (!committed.contains(d))
            unexpected << std::get<0>(d) << '\t' << std::get<1>(d) << '\t' << OnOff(std::get<2>(d)) << '\t'
                       << OnOff(std::get<3>(d)) << '\n';
    for (const Difference& d : committed)
        if (!differences.contains(d))
            stale << std::get<0>(d) << '\t' << std::get<1>(d) << '\n';
    EXPECT_TRUE(unexpected.str().empty()) << "lines where phpcs and we disagree, missing from " << DifferencesPath
                                          << ":\n"
                                          << unexpected.str();
    EXPECT_TRUE(stale.str().empty()) << "rows of " << DifferencesPath << " where both agree now:\n" << stale.str();
    std::cout << "[ figures  ] " << agreed << " lines agree, " << differences.size() << " listed differences over "
              << fixtures.size() << " fixtures\n";
}

} // namespace
} // namespace quorvale::php::controlflow::analysis

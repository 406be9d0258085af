// The duplicate-key check against Debian's phpmd (rule DuplicatedArrayKey) on
// the fixed sample of 500 corpus files and on a fixture of one key shape a
// line: precision and recall, each disagreement listed by where it stands.
// Information, like the modifier comparison: phpmd reads only functions and
// methods and folds some key texts (`1` and `'1'`, `true` and `1`, `null` and
// `''`); our check compares keys as written, so it finds a constant given
// twice and leaves the keys PHP folds to phpmd (or to nobody: `1.5` and `1`,
// an implicit `0`), which the list shows.
#include "LevelsTestSupport.h"
#include "ReferenceToolSupport.h"

#include "OracleAvailability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

namespace quorvale::php::nodes::validation::testing {
namespace {

namespace fs = std::filesystem;

constexpr int32_t DuplicitKey = 440;

// Inside a function, since phpmd reads no global code. PHP 8.2 holds one item
// in every array here but `$g`'s.
constexpr const char* Fixture = R"(<?php
function keys($i) {
    $a = ['x' => 1, 'x' => 2];
    $b = [1 => 'a', '1' => 'b'];
    $c = [1 => 'a', 1.5 => 'b'];
    $d = [true => 'a', 1 => 'b'];
    $e = [null => 'a', '' => 'b'];
    $g = [$i++ => 'a', $i++ => 'b'];
    $h = ['a', 0 => 'b'];
    $k = [PHP_EOL => 1, PHP_EOL => 2];
    $l = ["x" => 1, 'x' => 2];
    return [$a, $b, $c, $d, $e, $g, $h, $k, $l];
}
)";

TEST(DuplicateKeysOracleTest, AgreementWithPhpmd) {
    if (std::system("phpmd --version >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("phpmd is not installed");
    std::vector<std::string> files = CorpusSample(500);
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus is installed");
    const fs::path work = fs::path(QV_BINARY_DIR) / "validation-oracle" / "phpmd";
    fs::create_directories(work);
    const std::string fixture = (work / "keys.php").string();
    std::ofstream(fixture) << Fixture;
    {
        std::ofstream rules(work / "rules.xml");
        rules << "<?xml version=\"1.0\"?>\n<ruleset name=\"keys\" xmlns=\"http://pmd.sf.net/ruleset/1.0.0\">\n"
                 "  <description>Duplicated array keys.</description>\n"
                 "  <rule ref=\"rulesets/cleancode.xml/DuplicatedArrayKey\"/>\n</ruleset>\n";
    }
    files.push_back(fixture);

    std::set<Place> ours;
    for (const std::string& file : files) {
        std::optional<Validated> validated = ValidateFile(file, "8.2");
        if (!validated)
            continue;
        for (const CommonError& error : validated->Errors)
            if (error.Info()->Code() == DuplicitKey)
                ours.insert(
                    {file, 1 + static_cast<int32_t>(std::count(
                                   validated->Code.begin(), validated->Code.begin() + error.Span().Start(), u'\n'))});
    }

    // "file:line  DuplicatedArrayKey  Duplicated array key k, first declared
    // at line N." — the line is the array's, N the repeated key's.
    std::string inputs;
    for (const std::string& file : files)
        inputs += (inputs.empty() ? "" : ",") + file;
    const std::string command = "phpmd '" + inputs + "' text '" + (work / "rules.xml").string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::set<Place> theirs;
    const std::regex row(R"(^(.+):\d+\s+DuplicatedArrayKey\s.*first declared at line (\d+)\.)");
    char buffer[16384];
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::smatch match;
        const std::string line(buffer);
        if (std::regex_search(line, match, row))
            theirs.insert({match[1].str(), std::stoi(match[2].str())});
    }
    pclose(pipe);

    ReportAgreement("DuplicitKey", "phpmd", ours, theirs, [&](const Place& place) {
        if (place.first != fixture)
            return std::string("corpus");
        std::string text = LineText(place.first, place.second);
        text.erase(0, text.find_first_not_of(' '));
        return "fixture `" + text + "`";
    });
    EXPECT_TRUE(std::any_of(theirs.begin(), theirs.end(), [&](const Place& place) { return place.first == fixture; }))
        << "phpmd gave no verdicts on the fixture";
    // Keys written alike are duplicates, whichever quotes they have.
    for (int32_t line : {3, 10, 11})
        EXPECT_TRUE(ours.count({fixture, line})) << "line " << line << " of the fixture";
    EXPECT_FALSE(ours.count({fixture, 8})) << "keys that run code are never duplicates";
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing

// The modifier checks against Debian's php-codesniffer on a fixed sample of
// 500 corpus files (every n-th of the sorted list): precision and recall of
// WrongModifiersOrder and MissingVisibilityModifier, with each disagreement
// listed by the kind of declaration. Information: the two tools differ by
// design (phpcs does not ask constants for a visibility).
#include "LevelsTestSupport.h"
#include "ReferenceToolSupport.h"

#include "OracleAvailability.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

namespace quorvale::php::nodes::validation::testing {
namespace {

namespace fs = std::filesystem;

/// The code of ours a phpcs source stands for; 0 for none.
int32_t OurCodeOf(const std::string& source) {
    // Compared by substring, because the sniff's name stands in front of these endings. The three
    // of them all concern the order of modifiers and share one code.
    if (source.find("StaticBeforeVisibility") != std::string::npos ||
        source.find("FinalAfterVisibility") != std::string::npos ||
        source.find("AbstractAfterVisibility") != std::string::npos)
        return 6611;
    if (source == "Squiz.Scope.MethodScope.Missing" || source == "PSR2.Classes.PropertyDeclaration.ScopeMissing")
        return 6612;
    // The caller drops rows that map to 0, so other findings of the same sniffs do not count as
    // disagreements.
    return 0;
}

/// "constant", "method", "property" or "other", from the line's text.
std::string KindOfLine(const std::string& line) {
    // The order of the tests matters. "public function f($a)" also holds a '$' and would count as
    // a property if that test came before the one for "function".
    if (line.find("const ") != std::string::npos)
        return "constant";
    if (line.find("function") != std::string::npos)
        return "method";
    if (line.find('$') != std::string::npos)
        return "property";
    return "other";
}

TEST(ModifierStyleOracleTest, AgreementWithPhpCodeSniffer) {
    if (std::system("phpcs --version >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("phpcs (php-codesniffer) is not installed");
    const std::vector<std::string> sample = CorpusSample(500);
    if (sample.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus is installed");

    // Keyed by code, then by file and line. Columns are left out, and several reports of one code
    // on one line count once, on both sides alike.
    std::map<int32_t, std::set<Place>> ours, theirs;
    for (const std::string& file : sample) {
        std::optional<Validated> validated = ValidateFile(file, "8.2");
        if (!validated)
            continue;
        Validated& v = *validated;
        for (const CommonError& error : v.Errors) {
            int32_t code = error.Info()->Code();
            if (code == 6611 || code == 6612)
                ours[code].insert({file, 1 + static_cast<int32_t>(std::count(
                                                 v.Code.begin(), v.Code.begin() + error.Span().Start(), u'\n'))});
        }
    }

    fs::path work = fs::path(QV_BINARY_DIR) / "validation-oracle" / "phpcs";
    fs::create_directories(work);
    {
        // The block closes the list before phpcs reads it; passing the paths in a file keeps the
        // command line short.
        std::ofstream list(work / "files.txt");
        for (const std::string& file : sample)
            list << file << '\n';
    }
    std::string command =
        "phpcs --standard=PSR2 --report=csv -d memory_limit=1G "
        "--sniffs=PSR2.Methods.MethodDeclaration,Squiz.Scope.MethodScope,PSR2.Classes.PropertyDeclaration "
        "--file-list='" +
        (work / "files.txt").string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    char buffer[16384];
    while (fgets(buffer, sizeof buffer, pipe)) {
        // "file",line,column,type,"message",source,severity,fixable
        std::string row(buffer);
        // Data rows begin with a quoted path; the CSV heading and other output do not.
        if (row.empty() || row[0] != '"')
            continue;
        // In `"/c/a.php",12,5,...` the path ends at the first `",`, and atoi reads 12 and stops at
        // the next comma.
        std::size_t fileEnd = row.find("\",");
        std::string file = row.substr(1, fileEnd - 1);
        int32_t line = std::atoi(row.c_str() + fileEnd + 2);
        // Fields are counted from the right because the quoted message may hold commas. The last
        // comma precedes "fixable", the one before it "severity", and the source lies between that
        // one and the comma to its left.
        std::size_t sourceEnd = row.rfind(',', row.rfind(',', row.size() - 1) - 1);
        std::size_t sourceStart = row.rfind(',', sourceEnd - 1) + 1;
        int32_t code = OurCodeOf(row.substr(sourceStart, sourceEnd - sourceStart));
        if (code)
            theirs[code].insert({file, line});
    }
    // The exit status is not looked at, since phpcs also ends with a non-zero status when it
    // merely finds violations.
    pclose(pipe);

    // The codes are compared one at a time; the lambda names a place's kind from the text of its
    // source line.
    for (int32_t code : {6611, 6612})
        ReportAgreement(std::to_string(code), "phpcs", ours[code], theirs[code],
                        [](const Place& place) { return KindOfLine(LineText(place.first, place.second)); });
    EXPECT_FALSE(theirs.empty()) << "phpcs gave no verdicts";
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing

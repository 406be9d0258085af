// The $_SERVER key types against PHP 8.2's command line: every key of the map
// that the CLI sets has a value of the map's type as `gettype` names it.
#include "library/nodes/ServerVariableProvider.h"
#include "text/Utf.h"

#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace quorvale::php::library {
namespace {

TEST(ServerVariablesOracle, TypesMatchThoseOfTheCommandLine) {
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION . PHP_MINOR_VERSION;' 2>/dev/null") !=
        "82")
        QV_ORACLE_UNAVAILABLE("php 8.2 is not installed");
    std::string output = quorvale::testing::ReadCommandOutput(
        "php -r 'foreach ($_SERVER as $k => $v) echo $k, \"\\t\", gettype($v), \"\\n\";' 2>/dev/null");
    std::map<std::string, std::string> actual;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (std::size_t tab = line.find('\t'); tab != std::string::npos)
            actual[line.substr(0, tab)] = line.substr(tab + 1);
    ASSERT_TRUE(actual.count("PHP_SELF")) << output;

    // The map names the type of argc in the short form.
    const std::map<std::string, std::string> knownDifferences = {{"argc", "integer"}};
    int compared = 0;
    for (const auto& entry : ServerVariableProvider::Instance().Entries()) {
        std::string key = text::Utf16ToUtf8(entry.Key);
        auto found = actual.find(key);
        if (found == actual.end())
            continue;
        ++compared;
        auto difference = knownDifferences.find(key);
        if (difference != knownDifferences.end()) {
            EXPECT_EQ(found->second, difference->second) << key;
            EXPECT_NE(found->second, text::Utf16ToUtf8(entry.Type)) << key << " now agrees";
        } else {
            EXPECT_EQ(found->second, text::Utf16ToUtf8(entry.Type)) << key;
        }
    }
    // PHP_SELF, SCRIPT_NAME, SCRIPT_FILENAME, PATH_TRANSLATED, DOCUMENT_ROOT,
    // the two request times, argv and argc at least.
    EXPECT_GE(compared, 9);
}

} // namespace
} // namespace quorvale::php::library

// "quorvale/validateExpression" against PHP's own compiler: over expressions
// of the corpus and broken forms of them, the server accepts exactly those
// for which `<?php EXPR;` passes `php -l`, but for the differences named
// below (checks PHP makes when it compiles, which a parse alone cannot).
#include "server/ServerRequestsHandlers.h"

#include "../CorpusFiles.h"
#include "../project/TempFolder.h"
#include "jsonrpc/ErrorResponseException.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quorvale::php::languageserver {
namespace {

bool Accepted(const std::string& expression) {
    ::quorvale::languageserver::protocol::custom::ValidateExpressionParams params;
    params.expression = text::Utf8ToUtf16(expression);
    try {
        return ServerRequestsHandlers::ValidateExpression(params) == params.expression;
    } catch (const ::quorvale::languageserver::helpers::ErrorResponseException&) {
        return false;
    }
}

/// The expressions of single-line `return` statements of evenly spread
/// corpus files, each once, and for each a form cut in its middle.
std::vector<std::string> Expressions(std::size_t wanted) {
    std::vector<std::string> files = testing::CorpusFiles();
    std::vector<std::string> found;
    std::set<std::string> seen;
    const std::regex returned(R"(^\s*return (.+);\s*$)");
    const std::size_t step = files.size() / 400 + 1;
    for (std::size_t i = 0; i < files.size() && found.size() < wanted; i += step) {
        std::ifstream in(files[i]);
        std::string line;
        int taken = 0;
        while (std::getline(in, line) && taken < 2 && found.size() < wanted) {
            std::smatch match;
            if (!std::regex_match(line, match, returned) || match[1].length() > 120)
                continue;
            const std::string expression = match[1];
            if (expression.find("?>") != std::string::npos || !seen.insert(expression).second)
                continue;
            found.push_back(expression);
            ++taken;
        }
    }
    std::vector<std::string> all = found;
    for (const std::string& expression : found)
        all.push_back(expression.substr(0, expression.size() / 2));
    return all;
}

TEST(ValidateExpressionOracleTest, AcceptsWhatPhpCompiles) {
    if (std::system("php -v > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "php is not installed";
    const std::vector<std::string> expressions = Expressions(100);
    ASSERT_GE(expressions.size(), 150u) << "the corpus gave too few expressions";
    quorvale::testing::TempFolder folder;
    for (std::size_t i = 0; i < expressions.size(); ++i)
        folder.Write("e" + std::to_string(i) + ".php", "<?php " + expressions[i] + ";\n");
    // One shell, eight linters at a time; each prints its own verdict line.
    // A failing lint exits 255, which would stop xargs: the wrapper hides it.
    const std::string command = "cd '" + folder.Path().string() +
                                "' && ls e*.php | xargs -P 8 -n 1 sh -c 'php -n -d display_errors=stderr -l \"$0\"; "
                                "exit 0' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    ::pclose(pipe);
    std::set<std::size_t> passed;
    std::istringstream lines(output);
    const std::regex verdict(R"(No syntax errors detected in e(\d+)\.php)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, verdict))
            passed.insert(std::stoul(match[1]));
    }
    std::size_t agree = 0;
    std::vector<std::string> differ;
    for (std::size_t i = 0; i < expressions.size(); ++i) {
        const bool php = passed.contains(i);
        if (Accepted(expressions[i]) == php)
            ++agree;
        else
            differ.push_back((php ? "PHP only: " : "server only: ") + expressions[i]);
    }
    std::string shown;
    for (const std::string& line : differ)
        shown += line + "\n";
    EXPECT_TRUE(differ.empty()) << shown;
    EXPECT_GT(passed.size(), expressions.size() / 3) << "PHP accepted too few: the run failed?";
    EXPECT_LT(passed.size(), expressions.size()) << "the cut forms should not all pass";
    std::cout << expressions.size() << " expressions, " << passed.size() << " pass php -l, " << agree << " agree\n";
}

} // namespace
} // namespace quorvale::php::languageserver

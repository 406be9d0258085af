// The declaration checks against PHP itself: every fixture's error is
// reported by PHP on the line where we report it, and no valid twin makes
// PHP complain.
#include "DeclarationCheckCases.h"
#include "OracleAvailability.h"
#include "PhpWasm.h"
#include "SemanticParseSupport.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>

namespace quorvale::php::nodes {
namespace {

namespace fs = std::filesystem;
using testing::DeclarationCheckCases;
using testing::PhpOracle;

// Returns everything the command prints, with its error stream merged in, because PHP may write a
// diagnostic to either stream. The exit status is dropped, so callers judge by the text alone. A
// pipe that cannot be opened gives an empty string.
std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer{};
    // fread returns 0 at the end of the output, which ends the loop. A short read is appended by
    // its real length, so bytes left in the buffer from an earlier round are not repeated.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

// Command prefix that starts PHP 7.4, empty when the package is not installed; the test checks for
// that before the first fixture.
std::string PhpWasm() {
    return quorvale::testing::PhpWasmCommand("7.4");
}

/// The line PHP names for the file's first diagnostic; 0 when it names none.
int32_t PhpLine(const std::string& output) {
    static const std::regex line(R"( on line (\d+))");
    std::smatch match;
    return std::regex_search(output, match, line) ? std::stoi(match[1]) : 0;
}

// Error reporting and display are forced on the command line, so the result does not depend on the
// machine's php.ini. Lint82 adds `-l`, which compiles the file without executing it.
std::string PhpOutput(PhpOracle oracle, const fs::path& file) {
    const std::string quoted = "'" + file.string() + "'";
    switch (oracle) {
    case PhpOracle::Lint82:
        return RunCommand("php -d error_reporting=-1 -d display_errors=1 -l " + quoted);
    case PhpOracle::Run82:
        return RunCommand("php -d error_reporting=-1 -d display_errors=1 " + quoted);
    case PhpOracle::Run74:
        return RunCommand(PhpWasm() + " -d error_reporting=-1 -d display_errors=1 " + quoted);
    }
    return {};
}

// One-based line of a UTF-16 offset, found by counting the newlines before it. In the text of
// cannot_use_reserved_name the name Self starts at offset 12 and the only earlier newline is at 5,
// so the result is 2. An offset past the end counts the whole text.
int32_t LineOf(std::u16string_view text, int32_t offset) {
    int32_t line = 1;
    for (int32_t i = 0; i < offset && i < static_cast<int32_t>(text.size()); ++i)
        if (text[static_cast<std::size_t>(i)] == u'\n')
            ++line;
    return line;
}

TEST(DeclarationChecksOracleTest, PhpReportsEachErrorOnOurLine) {
    // Major and minor version are printed without a separator, so 8.2 gives "82". When php is
    // missing, the shell's error text is captured instead and also differs.
    if (RunCommand("php -r 'echo PHP_MAJOR_VERSION . PHP_MINOR_VERSION;'") != "82")
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    if (PhpWasm().empty())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli is not installed under tools/node");
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path work = fs::temp_directory_path() / ("qv-declaration-checks-" + std::to_string(::getpid()));
    fs::create_directories(work);
    for (const auto& c : DeclarationCheckCases) {
        SCOPED_TRACE(c.Key);
        const auto level =
            c.Oracle == PhpOracle::Run74 ? syntax::LanguageFeatures::PhpLevel74 : syntax::LanguageFeatures::PhpLevel82;
        const fs::path invalid = work / (std::string(c.Key) + ".php");
        const fs::path valid = work / (std::string(c.Key) + ".valid.php");
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before PHP opens it.
        std::ofstream(invalid, std::ios::binary) << c.Invalid;
        std::ofstream(valid, std::ios::binary) << c.Valid;

        const std::u16string text = text::Utf8ToUtf16(c.Invalid);
        auto ours = testing::ParseSemantic(text, level);
        // Must hold before the first error is indexed below.
        ASSERT_EQ(ours->Sink->Errors().size(), 1u);
        const int32_t ourLine = LineOf(text, ours->Sink->Errors()[0].Span().Start());
        const std::string php = PhpOutput(c.Oracle, invalid);
        EXPECT_EQ(PhpLine(php), ourLine) << php;

        const std::string phpValid = PhpOutput(c.Oracle, valid);
        EXPECT_EQ(PhpLine(phpValid), 0) << phpValid;
        EXPECT_TRUE(testing::ParseSemantic(text::Utf8ToUtf16(c.Valid), level)->Sink->Errors().empty());
    }
    fs::remove_all(work);
}

} // namespace
} // namespace quorvale::php::nodes

// Twins of declarations: for each class-level error PHP refuses when it
// loads the declarations, one snippet PHP refuses and one it accepts. The
// checks must report the code on the refused twin only, on the line PHP
// names, and nothing of these codes on the accepted one. PHP 8.2 (Debian's)
// loads the snippets; `#[\Override]` needs 8.3, from @php-wasm/cli.
#include "ValidationTestSupport.h"

#include "OracleAvailability.h"
#include "PhpWasm.h"
#include "ScriptOutput.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace quorvale::php::nodes::validation::testing {
namespace {

namespace fs = std::filesystem;

// One row of the table below: a pair of snippets and the code that tells them apart. A row holds
// when PHP stops on Invalid and runs Valid, while our checks give Code once on Invalid and not at
// all on Valid.
struct Twin {
    // Codes may repeat: 2439 has four rows, each with another way for an override to break the
    // signature it inherits.
    int32_t Code;
    const char* Invalid;
    const char* Valid;
    /// Needs PHP 8.3 (through @php-wasm/cli).
    bool Php83 = false;
};

// One declaration a line, so the line PHP names is the one we mark.
const Twin Twins[] = {
    {2412, "<?php\ntrait T {}\nclass C extends T {}\n", "<?php\ntrait T {}\nclass C { use T; }\n"},
    {2413, "<?php\ninterface I {}\nclass C extends I {}\n", "<?php\ninterface I {}\nclass C implements I {}\n"},
    {2414, "<?php\ninterface I { function f(); }\nclass C implements I {}\n",
     "<?php\ninterface I { function f(); }\nclass C implements I { function f() {} }\n"},
    {2414, "<?php\nclass C implements Countable {}\n",
     "<?php\nclass C implements Countable { function count(): int { return 0; } }\n"},
    {2437, "<?php\nclass P { function f() {} }\nclass C extends P {\n #[\\Override] function g() {} }\n",
     "<?php\nclass P { function f() {} }\nclass C extends P {\n #[\\Override] function f() {} }\n", true},
    {2438, "<?php\nclass P { public function f() {} }\nclass C extends P {\n protected function f() {} }\n",
     "<?php\nclass P { protected function f() {} }\nclass C extends P {\n public function f() {} }\n"},
    {2439, "<?php\nclass P { function f($a) {} }\nclass C extends P {\n function f($a, $b) {} }\n",
     "<?php\nclass P { function f($a) {} }\nclass C extends P {\n function f($a, $b = 1) {} }\n"},
    {2439, "<?php\nclass P { function f(...$a) {} }\nclass C extends P {\n function f($a) {} }\n",
     "<?php\nclass P { function f($a, $b) {} }\nclass C extends P {\n function f(...$a) {} }\n"},
    {2439,
     "<?php\nclass X {} class Y extends X {}\nclass P { function f(X $a) {} }\nclass C extends P {\n "
     "function f(Y $a) {} }\n",
     "<?php\nclass X {} class Y extends X {}\nclass P { function f(): X {} }\nclass C extends P {\n "
     "function f(): Y {} }\n"},
    // A library base: its parameters count, its return type only draws a deprecation.
    {2439, "<?php\nclass C implements Countable {\n function count($a): int { return 0; } }\n",
     "<?php\nclass C implements Countable {\n function count(): string { return ''; } }\n"},
    {2440, "<?php\nclass P { final function f() {} }\nclass C extends P {\n function f() {} }\n",
     "<?php\nclass P { function f() {} }\nclass C extends P {\n final function f() {} }\n"},
    {1007, "<?php\nclass C {\n function f() {}\n function F() {} }\n",
     "<?php\nclass C {\n function f() {}\n function g() {} }\n"},
    {434, "<?php\nfinal class P {}\nclass C extends P {}\n", "<?php\nclass P {}\nfinal class C extends P {}\n"},
    {432, "<?php\nclass P {}\nclass C implements P {}\n", "<?php\ninterface P {}\nclass C implements P {}\n"},
    {2411, "<?php\nclass P {}\nclass C { use P; }\n", "<?php\ntrait P {}\nclass C { use P; }\n"},
};

/// What PHP says of the file: the line of its fatal error, or 0 when it ran.
struct Verdict {
    // True when the output holds no fatal error line. Warnings and deprecations leave it true,
    // which the accepted Countable twin with the string return type relies on.
    bool Ran = false;
    int32_t Line = 0;
    // Kept whole, so that a failed check can show what PHP printed.
    std::string Output;
};

// Writes the snippet to a temporary file, runs it with the chosen interpreter and reads the
// verdict from the printed text; the exit status plays no part.
Verdict RunPhp(const std::string& source, bool php83) {
    static int counter = 0;
    // The process id keeps test processes that run side by side apart, and the counter does the
    // same for the calls within one process.
    const fs::path file = fs::temp_directory_path() /
                          ("qv-twin-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".php");
    // The stream is a temporary destroyed at the end of this statement, so the source is flushed
    // and closed before PHP opens the file.
    std::ofstream(file) << source;
    // For the installed php, -n leaves php.ini out, so the local configuration cannot hide an
    // error from the pattern below. Both commands merge stderr into the output and get an empty
    // stdin.
    const std::string command =
        php83 ? quorvale::testing::PhpWasmCommand("8.3") + " '" + file.string() + "' 2>&1 </dev/null"
              : "php -n -d display_errors=1 -d error_reporting=-1 '" + file.string() + "' 2>&1 </dev/null";
    Verdict verdict;
    verdict.Output = quorvale::testing::ReadCommandOutput(command);
    fs::remove(file);
    std::smatch match;
    static const std::regex fatal(R"(Fatal error: .* on line (\d+))");
    if (std::regex_search(verdict.Output, match, fatal))
        verdict.Line = std::stoi(match[1]);
    else
        verdict.Ran = true;
    return verdict;
}

std::vector<int32_t> LinesOf(const std::vector<Reported>& reports, int32_t code) {
    std::vector<int32_t> lines;
    for (const auto& r : reports)
        if (r.Code == code)
            lines.push_back(r.Line);
    return lines;
}

TEST(DeclarationTwinsOracleTest, ReportedOnTheRefusedTwinOnlyOnThePhpLine) {
    // Searching backwards from position 0 tests the prefix alone: "8.2.1" gives 0, while empty
    // output, as from a missing command, gives npos.
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_VERSION;' 2>/dev/null").rfind("8.", 0) != 0)
        QV_ORACLE_UNAVAILABLE("php is not installed");
    // Just the 2437 row runs on this interpreter, but it is asked for before the loop, so the
    // table is not left half checked.
    if (!quorvale::testing::HavePhpWasm())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli is not installed under tools/node");
    int32_t agreed = 0;
    for (const Twin& twin : Twins) {
        SCOPED_TRACE(std::to_string(twin.Code) + "\n" + twin.Invalid);
        Verdict refused = RunPhp(twin.Invalid, twin.Php83);
        Verdict accepted = RunPhp(twin.Valid, twin.Php83);
        // These two test the table itself: unless PHP tells the twins apart, comparing our reports
        // with it proves nothing. Being assertions, they end the test at once, without the
        // remaining rows or the summary.
        ASSERT_FALSE(refused.Ran) << "PHP runs the invalid twin:\n" << refused.Output;
        ASSERT_TRUE(accepted.Ran) << "PHP refuses the valid twin:\n" << accepted.Output;

        auto onRefused = CheckTypes(quorvale::text::Utf8ToUtf16(twin.Invalid));
        auto onAccepted = CheckTypes(quorvale::text::Utf8ToUtf16(twin.Valid));
        EXPECT_EQ(LinesOf(onRefused, twin.Code), std::vector<int32_t>{refused.Line})
            << refused.Output << Describe(onRefused);
        EXPECT_TRUE(LinesOf(onAccepted, twin.Code).empty()) << Describe(onAccepted);
        // The expectations above let the loop go on and yield no value, so the same two conditions
        // are evaluated again for the count.
        if (LinesOf(onRefused, twin.Code) == std::vector<int32_t>{refused.Line} &&
            LinesOf(onAccepted, twin.Code).empty())
            ++agreed;
    }
    std::cout << "declaration twins: " << agreed << " of " << std::size(Twins) << " agree with PHP\n";
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing

// Each compile-time check against PHP 8.2: an invalid twin PHP rejects,
// reported on the line PHP names, and a valid twin it accepts, not reported.
#include "LevelsTestSupport.h"

#include "OracleAvailability.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

namespace quorvale::php::nodes::validation::testing {
namespace {

namespace fs = std::filesystem;

struct Twin {
    int32_t Code;
    const char* Invalid;
    const char* Valid;
    /// Where PHP names another line than the one we mark (said in a comment).
    bool SameLine = true;
};

// The files hold declarations only, so that loading them runs nothing.
const Twin Twins[] = {
    {2418, "<?php\n\nfunction f(): ?void {}\n", "<?php\n\nfunction f(): void {}\n"},
    // PHP names the first line of the function for its parameters' faults;
    // the report marks the parameter's type.
    {2419, "<?php\nfunction f(\n  void $a) {}\n", "<?php\nfunction f(\n  int $a) {}\n", false},
    {2420, "<?php\nfunction f(int|void $a) {}\n", "<?php\nfunction f(int|null $a) {}\n"},
    {2421, "<?php\nfunction f(\n  iterable $a = 5) {}\n", "<?php\nfunction f(\n  iterable $a = [5]) {}\n", false},
    {2421, "<?php\nfunction f(iterable $a = 5) {}\n", "<?php\nfunction f(iterable $a = null) {}\n"},
    {2425, "<?php\nfunction f(never $a) {}\n", "<?php\nfunction f(): never { throw new Exception(); }\n"},
    {2430, "<?php\nfunction f(Countable&int $a) {}\n", "<?php\nfunction f(Countable&Traversable $a) {}\n"},
    // PHP names the namespace; the report marks the statement before it.
    {2432, "<?php\nfunction g() {}\nnamespace A;\n", "<?php\ndeclare(strict_types=1);\nnamespace A;\n", false},
    {2441, "<?php\nenum E: float { case A = 1.5; }\n", "<?php\nenum E: string { case A = 'a'; }\n"},
    {2442, "<?php\nenum E: int {\n  case A;\n}\n", "<?php\nenum E: int {\n  case A = 1;\n}\n"},
    {2443, "<?php\nenum E {\n  case A = 1;\n}\n", "<?php\nenum E {\n  case A;\n}\n"},
    // PHP 8.2 finds equal values on the first lookup by value, not on loading.
    {2444, "<?php\nenum E: int {\n  case A = 1;\n  case B = 1;\n}\nE::tryFrom(1);\n",
     "<?php\nenum E: int {\n  case A = 1;\n  case B = 2;\n}\nE::tryFrom(1);\n", false},
    {2446, "<?php\nclass C {\n  const X = 1 + $a;\n}\n", "<?php\nclass C {\n  const X = 1 + 2;\n}\n"},
    {1039, "<?php\nfunction f($a,\n  $a) {}\n", "<?php\nfunction f($a,\n  $b) {}\n", false},
    {1039, "<?php\n$f = function ($a, $b, $a) {};\n", "<?php\n$f = function ($a, $b, $A) {};\n"},
    {2070, "<?php\nclass C {\n  public function f() { return parent::class; }\n}\n",
     "<?php\nclass B {}\nclass C extends B {\n  public function f() { return parent::class; }\n}\n"},
    {2014, "<?php\n$x = (unset) $a;\n", "<?php\n$x = (string) $a;\n"},
    {2014, "<?php\nfunction f(): static {}\n", "<?php\nclass C { public function f(): static { return $this; } }\n"},
    {2014, "<?php\nclass C {}\n$x = new C(...);\n", "<?php\nclass C {}\n$x = new C();\n"},
    {2014, "<?php\nclass C {\n  case A;\n}\n", "<?php\nenum C {\n  case A;\n}\n"},
};

struct PhpVerdict {
    bool Accepted = true;
    int32_t Line = 0;
    std::string Message;
};

/// `php -l`, then loading the file, which declares what it holds (enum cases
/// are checked only then).
PhpVerdict AskPhp(const fs::path& file) {
    for (const char* mode : {"-l ", ""}) {
        std::string command = std::string("php -d display_errors=stdout -d error_reporting=E_ALL ") + mode + "'" +
                              file.string() + "' 2>&1 </dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        while (pipe && fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        if (pipe)
            pclose(pipe);
        std::smatch match;
        if (std::regex_search(output, match, std::regex("(Fatal|Parse) error: +(.*) in [^ ]* on line ([0-9]+)")) ||
            std::regex_search(output, match, std::regex("(Fatal|Parse) error: +(.*) in [^ ]*:([0-9]+)")))
            return {false, std::stoi(match[3].str()), match[2].str()};
    }
    return {};
}

int32_t LineOf(const Validated& v, const CommonError& error) {
    return 1 + static_cast<int32_t>(std::count(v.Code.begin(), v.Code.begin() + error.Span().Start(), u'\n'));
}

TEST(CompileTimeTwinsOracleTest, ReportedExactlyWherePhpRefuses) {
    if (std::system("php -v >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php (8.2) is not installed");
    fs::path work = fs::path(QV_BINARY_DIR) / "validation-oracle" / "twins";
    fs::remove_all(work);
    fs::create_directories(work);
    int index = 0;
    for (const Twin& twin : Twins) {
        for (bool invalid : {true, false}) {
            const char* code = invalid ? twin.Invalid : twin.Valid;
            SCOPED_TRACE(code);
            fs::path file = work / ("t" + std::to_string(index++) + ".php");
            std::ofstream(file, std::ios::binary) << code;
            PhpVerdict php = AskPhp(file);
            Validated ours = Validate(text::Utf8ToUtf16(code), "8.2", "8.2");
            std::vector<int32_t> lines;
            for (const CommonError* error : ours.OfCode(twin.Code))
                lines.push_back(LineOf(ours, *error));
            if (invalid) {
                ASSERT_FALSE(php.Accepted) << "PHP accepts the invalid twin";
                if (twin.SameLine)
                    EXPECT_EQ(lines, std::vector<int32_t>{php.Line}) << "PHP: " << php.Message;
                else
                    EXPECT_EQ(lines.size(), 1u) << "PHP: " << php.Message;
            } else {
                ASSERT_TRUE(php.Accepted) << "PHP: " << php.Message;
                EXPECT_TRUE(lines.empty());
            }
        }
    }
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing

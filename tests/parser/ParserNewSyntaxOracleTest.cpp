// Syntax of PHP 8.3 to 8.5 at level 8.5, against PHP 8.5 (php-wasm).
#include "OracleAvailability.h"
#include "ParserTestSupport.h"

#include "syntax/FatalErrors.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quorvale::php::syntax::testing {
namespace {

namespace fs = std::filesystem;

// Writes every snippet to a file of its own, has PHP judge them all in one batch, then parses the
// same text here and compares the results. Index i ties a fixture to its file and its verdict, so
// the three lists must keep one order. Both sides must agree on acceptance and, where both reject,
// on the line of the syntax error.
struct Fixture {
    const char* Code;
};

// No expected result is stored: valid and invalid snippets stand together, and PHP decides which
// is which.
const Fixture Fixtures[] = {
    // 8.3
    {"<?php\nclass C { const string X = 'a'; }"},
    {"<?php\necho C::{$name}, $c::{'X'};"},
    {"<?php\nclass C { #[\\Override] public function f() {} }"},
    {"<?php\n$o = new readonly class {};"},
    {"<?php\nclass C { const string X; }"},
    // 8.4
    {"<?php\nclass C {\n  public string $name { get => $this->n; set(string $v) { $this->n = $v; } }\n}"},
    {"<?php\nclass C { public private(set) string $x; protected(set) int $y; }"},
    {"<?php\nnew Foo()->bar(); new Foo()::X; new class {}->m();"},
    {"<?php\nclass C { public function __construct(public private(set) int $x) {} }"},
    {"<?php\ninterface I { public string $x { get; } }"},
    {"<?php\nclass C { public string $x { final get => __PROPERTY__; } }"},
    {"<?php\nclass C { public string $x { &get => $this->x; set => strtoupper($value); } }"},
    {"<?php\n$x = new Foo->bar();"},
    // 8.5
    {"<?php\n$y = $x |> strlen(...) |> fn($n) => $n + 1;"},
    {"<?php\n$b = clone($o, ['a' => 1]); $c = clone $o; $d = clone($o);"},
    {"<?php\n$x |> ;"},
    {"<?php\nclass C { public function __construct(final public int $x) {} }"},
    {"<?php\n#[A]\nconst X = 1;"},
    {"<?php\n(void) f();"},
    {"<?php\nfor ((void) f(), $i = 0;; (void) g()) {}"},
    {"<?php\necho (void) f();"},
};

TEST(ParserNewSyntaxOracleTest, FixturesAgreeWithPhp85) {
    std::string php85 = Php85Command();
    if (php85.empty() || std::system("node --version >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli is not installed under tools/node");
    fs::path work = fs::path(QV_BINARY_DIR) / "parser-oracle" / "new-syntax";
    // Clears what an earlier run left, so the directory holds this run's snippets only.
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < std::size(Fixtures); ++i) {
        fs::path file = work / ("f" + std::to_string(i) + ".php");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // PHP reads it.
        std::ofstream(file, std::ios::binary) << Fixtures[i].Code;
        files.push_back(file.string());
    }
    std::vector<Verdict> verdicts = PhpVerdicts(files, work, php85);

    for (std::size_t i = 0; i < std::size(Fixtures); ++i) {
        const Fixture& f = Fixtures[i];
        std::u16string source = text::Utf8ToUtf16(f.Code);
        ParseOutcome ours = RecognizePhp(source, LanguageFeatures::PhpLevel85);
        ASSERT_FALSE(verdicts[i].Kind.empty()) << "no verdict from PHP 8.5 for " << f.Code;
        bool phpAccepts = verdicts[i].Accepted;
        EXPECT_EQ(ours.Accepted, phpAccepts) << f.Code;
        if (!ours.Accepted && !phpAccepts) {
            // Stays 0 if no syntax error was recorded; real lines count from 1.
            int32_t line = 0;
            for (const ErrorRecord& e : ours.Errors)
                if (e.Id == FatalErrors::syntax_error.Id()) {
                    line = 1 +
                           static_cast<int32_t>(std::count(source.begin(), source.begin() + e.Position.Start(), u'\n'));
                    break;
                }
            EXPECT_EQ(line, verdicts[i].Line) << f.Code;
        }
    }
}

} // namespace
} // namespace quorvale::php::syntax::testing

// The language-level table against PHP itself: each construct's snippet fails
// to compile just below its level and compiles from it (php-wasm 7.4 to 8.5).
// Below 7.4, which php-wasm does not run, the failing side is the "Since"
// column as PHP's migration guides give it. What PHP rejects at some level
// while the levels say nothing is listed, as information.
#include "LevelsTestSupport.h"

#include "OracleAvailability.h"
#include "syntax/LanguageFeatures.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace quorvale::php::nodes::validation::testing {
namespace {

bool RunByWasm(const std::string& version) {
    return version >= "7.4";
}

/// The verdicts for (snippet, version) pairs, one interpreter run per version.
std::map<std::pair<std::string, std::string>, CompileVerdict>
Verdicts(const std::vector<std::pair<std::string, std::string>>& asks, const std::string& folder) {
    std::map<std::string, std::vector<std::string>> byVersion;
    for (const auto& [code, version] : asks)
        byVersion[version].push_back(code);
    std::map<std::pair<std::string, std::string>, CompileVerdict> result;
    for (const auto& [version, codes] : byVersion) {
        std::vector<CompileVerdict> verdicts = CompileVerdicts(codes, PhpWasm(version), folder + "-" + version);
        for (std::size_t i = 0; i < codes.size(); ++i)
            result[{codes[i], version}] = verdicts[i];
    }
    return result;
}

TEST(LanguageLevelsOracleTest, EachConstructCompilesFromItsLevelOnly) {
    if (PhpWasm("8.5").empty())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli or node is not installed under tools/node");
    std::vector<std::pair<std::string, std::string>> asks;
    for (const LevelRow& row : LevelRows()) {
        asks.emplace_back(row.Code, RunByWasm(row.Since) ? row.Since : "7.4");
        if (RunByWasm(row.Before))
            asks.emplace_back(row.Code, row.Before);
    }
    auto verdicts = Verdicts(asks, "levels");
    for (const LevelRow& row : LevelRows()) {
        const std::string since = RunByWasm(row.Since) ? row.Since : "7.4";
        const CompileVerdict& accepted = verdicts[{row.Code, since}];
        EXPECT_TRUE(accepted.Compiles()) << row.Code << " at " << since << ": " << accepted.Kind << " "
                                         << accepted.Message;
        if (!RunByWasm(row.Before))
            continue;
        const CompileVerdict& refused = verdicts[{row.Code, row.Before}];
        // Below 8.0 "#[...]" starts a comment: PHP runs the code, and the
        // report is information only.
        if (std::string(row.Construct) == "attribute")
            EXPECT_TRUE(refused.Compiles()) << row.Code;
        else
            EXPECT_FALSE(refused.Compiles()) << row.Code << " at " << row.Before;
    }
}

TEST(LanguageLevelsOracleTest, TheDeprecationSwitchesAgreeWithPhp) {
    if (PhpWasm("8.5").empty())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli or node is not installed under tools/node");
    struct Switch {
        const char* Code;
        const char* Version;
        const char* PhpKind; // DEPRECATED, OK or a failure
        int32_t OurCode;     // 0: nothing
    };
    const Switch switches[] = {
        {"<?php $x = (unset) $a;", "7.4", "DEPRECATED", 6403},
        {"<?php $x = (unset) $a;", "8.0", "FATAL", 2014},
        {"<?php $x = (unset) $a;", "8.5", "FATAL", 2014},
        {"<?php function f(int $a = null) {}", "8.3", "OK", 0},
        {"<?php function f(int $a = null) {}", "8.4", "DEPRECATED", 6410},
        {"<?php function f(?int $a = null) {}", "8.4", "OK", 0},
    };
    std::vector<std::pair<std::string, std::string>> asks;
    for (const Switch& s : switches)
        asks.emplace_back(s.Code, s.Version);
    auto verdicts = Verdicts(asks, "switches");
    for (const Switch& s : switches) {
        const CompileVerdict& php = verdicts[{s.Code, s.Version}];
        EXPECT_EQ(php.Kind, s.PhpKind) << s.Code << " at " << s.Version << ": " << php.Message;
        Validated ours = Validate(text::Utf8ToUtf16(s.Code), s.Version);
        std::vector<int32_t> codes;
        for (const CommonError& error : ours.Errors)
            codes.push_back(error.Info()->Code());
        EXPECT_EQ(codes, s.OurCode ? std::vector<int32_t>{s.OurCode} : std::vector<int32_t>{})
            << s.Code << " at " << s.Version;
    }
}

// Constructs whose level PHP checks and the level classes do not; kept here
// so that the list is seen and stays true.
struct Unreported {
    const char* Code;
    const char* Since;
    const char* Before;
};
const Unreported UnreportedRows[] = {
    {"<?php function f((A&B)|null $a) {}", "8.2", "8.1"},
    {"<?php function f(): null { return null; }", "8.2", "8.1"},
    {"<?php function f(): false { return false; }", "8.2", "8.1"},
    {"<?php function f(): true { return true; }", "8.2", "8.1"},
    {"<?php echo A::{$name};", "8.3", "8.2"},
    {"<?php function f() { static $a = g(); }", "8.3", "8.2"},
    {"<?php $x = new readonly class {};", "8.3", "8.2"},
    {"<?php class C { public $a { get => 1; } }", "8.4", "8.3"},
    {"<?php enum E { case A; }", "8.1", "8.0"},
    {"<?php (void) f();", "8.5", "8.4"},
    {"<?php class C { public function __construct(final public int $x) {} }", "8.5", "8.4"},
    {"<?php #[A] const X = 1;", "8.5", "8.4"},
    {"<?php const X = strlen(...);", "8.5", "8.4"},
    {"<?php const X = static function () {};", "8.5", "8.4"},
};

TEST(LanguageLevelsOracleTest, ListsWhatPhpRejectsWhereTheLevelsSayNothing) {
    if (PhpWasm("8.5").empty())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli or node is not installed under tools/node");
    std::vector<std::pair<std::string, std::string>> asks;
    for (const Unreported& row : UnreportedRows) {
        asks.emplace_back(row.Code, row.Since);
        asks.emplace_back(row.Code, row.Before);
    }
    auto verdicts = Verdicts(asks, "unreported");
    for (const Unreported& row : UnreportedRows) {
        const CompileVerdict& before = verdicts[{row.Code, row.Before}];
        const CompileVerdict& since = verdicts[{row.Code, row.Since}];
        Validated ours = Validate(text::Utf8ToUtf16(row.Code), row.Before, row.Before);
        std::string said = !ours.Syntax.empty()        ? "a syntax error"
                           : ours.OfCode(6401).empty() ? "nothing"
                                                       : "UnsupportedConstruct";
        std::cout << "[information] " << row.Code << ": PHP " << row.Before << " " << before.Kind << " ("
                  << before.Message << "), PHP " << row.Since << " " << since.Kind << "; at " << row.Before
                  << " we say " << said << "\n";
        // The list speaks of PHP's levels only while its snippets compile at their own.
        EXPECT_TRUE(since.Compiles()) << row.Code << " at " << row.Since << ": " << since.Message;
    }
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing

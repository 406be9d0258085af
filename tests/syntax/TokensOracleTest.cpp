// Compares token names and spellings with the tokenizer of real PHP (8.2 from the
// system, 8.5 through php-wasm when available). PHP numbers its named tokens
// differently, so only names and spellings are compared; single characters are
// their own codes in both.
#include "syntax/SyntaxFacts.h"
#include "syntax/Tokens.h"
#include "text/Utf.h"

#include "OracleAvailability.h"
#include "PhpWasm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace quorvale::php::syntax;
namespace fs = std::filesystem;

// Input lines: name TAB source TAB spelling. Output per line: PHP's name of the
// constant `name` ("-" when PHP has none) TAB PHP's token for the first token
// whose text is the spelling ("#code" for a single character, "-" when no
// spelling was given, "?" and the token list when none matches). The last
// line lists PHP's own token constants.
constexpr const char* OracleScript = R"php(<?php
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $line) {
    [$name, $source, $spelling] = explode("\t", $line);
    $source = stripcslashes($source);
    $spelling = stripcslashes($spelling);
    $known = str_starts_with($name, 'T_') && defined($name) ? token_name(constant($name)) : '-';
    $found = '-';
    if ($spelling !== '') {
        $found = '?';
        foreach (PhpToken::tokenize($source) as $t) {
            if ($t->text === $spelling) {
                $found = $t->id < 256 ? '#' . $t->id : token_name($t->id);
                break;
            }
            $found .= ' ' . $t->getTokenName();
        }
    }
    echo $known, "\t", $found, "\n";
}
$all = array_keys(get_defined_constants(true)['tokenizer']);
echo implode(' ', array_filter($all, fn($k) => str_starts_with($k, 'T_'))), "\n";
)php";

struct Case {
    int32_t code;
    std::string name;
    std::string spelling; // empty: none
};

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// Tokens that only occur in a context.
std::string SourceFor(const Case& c) {
    static const std::map<std::string, std::string> contexts = {
        {"T_OPEN_TAG", "<?php"},
        {"T_OPEN_TAG_WITH_ECHO", "<?= 1;"},
        {"T_DOUBLE_QUOTES", "<?php \"$a\";"},
        {"T_BACKQUOTE", "<?php `$a`;"},
        {"T_DOLLAR", "<?php $$a;"},
        {"T_CURLY_OPEN", "<?php \"{$a}\";"},
        {"T_DOLLAR_OPEN_CURLY_BRACES", "<?php \"${a}\";"},
        {"T_ENUM", "<?php enum A {}"},
        {"T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG", "<?php &$a"},
        {"T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG", "<?php &1"},
        {"T_YIELD_FROM", "<?php yield from $a;"},
        {"T_HALT_COMPILER", "<?php __halt_compiler();"},
    };
    auto it = contexts.find(c.name);
    return it != contexts.end() ? it->second : "<?php " + c.spelling + " ";
}

std::vector<Case> NamedTokens() {
    std::vector<Case> cases;
    for (int32_t code = 0; code <= 401; ++code) {
        auto token = static_cast<Tokens>(code);
        auto name = ToString(token);
        if (name == std::to_string(code))
            continue;
        Case c{code, name, {}};
        try {
            c.spelling = quorvale::text::Utf16ToUtf8(SyntaxFacts::GetTokenText(token));
        } catch (const std::exception&) {
        }
        // The printed form "{$" includes the dollar of the variable that
        // follows; in the source the token is the brace alone.
        if (token == Tokens::T_CURLY_OPEN)
            c.spelling = "{";
        cases.push_back(c);
    }
    return cases;
}

struct OracleRun {
    std::vector<std::pair<std::string, std::string>> answers; // per case
    std::set<std::string> phpTokens;
};

std::optional<OracleRun> RunOracle(const std::string& command, const std::vector<Case>& cases) {
    auto dir = fs::temp_directory_path() / ("qv-tokens-oracle-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto script = dir / "oracle.php";
    auto input = dir / "cases.txt";
    std::ofstream(script) << OracleScript;
    {
        std::ofstream in(input);
        for (const auto& c : cases)
            in << c.name << '\t' << Escape(SourceFor(c)) << '\t' << Escape(c.spelling) << '\n';
    }
    std::string full = command + " '" + script.string() + "' '" + input.string() + "' 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(full.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    fs::remove_all(dir);

    OracleRun run;
    std::istringstream lines(output);
    std::string line;
    while (run.answers.size() < cases.size() && std::getline(lines, line)) {
        auto tab = line.find('\t');
        if (tab == std::string::npos)
            return std::nullopt;
        run.answers.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    if (run.answers.size() != cases.size() || !std::getline(lines, line))
        return std::nullopt;
    std::istringstream names(line);
    for (std::string name; names >> name;)
        run.phpTokens.insert(name);
    return run;
}

// Our tokens that PHP does not have: the end of input, the error token and
// grammar-only markers; and the pipe operator "|>", which PHP 8.5 calls T_PIPE
// (our T_PIPE is the vertical bar).
const std::set<std::string> OursOnly = {"END", "PREC_ARROW_FUNCTION", "T_NOELSE", "T_ERROR", "T_PIPE_OPERATOR"};
// PHP 8.4 tokens.
const std::set<std::string> Since84 = {"T_PUBLIC_SET", "T_PROTECTED_SET", "T_PRIVATE_SET", "T_PROPERTY_C"};

void Compare(const OracleRun& run, const std::vector<Case>& cases, bool is85, const std::set<std::string>& phpOnly) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& [known, found] = run.answers[i];
        SCOPED_TRACE(c.name);
        bool character = c.code < 128;
        if (is85 && c.name == "T_PIPE")
            EXPECT_EQ(known, "T_PIPE"); // PHP's name for "|>", a different token
        else if (character || OursOnly.count(c.name) || (!is85 && Since84.count(c.name)))
            EXPECT_EQ(known, "-");
        else
            EXPECT_EQ(known, c.name);

        if (c.spelling.empty() || c.code == '\'') // PHP reads a lone quote as string text
            continue;
        if (c.name == "T_PIPE_OPERATOR") {
            if (is85)
                EXPECT_EQ(found, "T_PIPE");
            else
                EXPECT_EQ(found.substr(0, 1), "?") << found; // "|>" is two tokens before 8.5
        } else if (character)
            EXPECT_EQ(found, "#" + std::to_string(c.code));
        else if (!is85 && Since84.count(c.name))
            EXPECT_NE(found, c.name);
        else
            EXPECT_EQ(found, c.name);
    }
    // Every token constant of PHP is one of ours, apart from the qualified-name
    // tokens (names are lexed part by part here), PHP's name for an unknown
    // character, an alias, and newer tokens.
    std::set<std::string> ours;
    for (const auto& c : cases)
        ours.insert(c.name);
    std::set<std::string> extra;
    for (const auto& name : run.phpTokens)
        if (!ours.count(name))
            extra.insert(name);
    EXPECT_EQ(extra, phpOnly);
}

const std::set<std::string> PhpOnly82 = {"T_NAME_FULLY_QUALIFIED", "T_NAME_RELATIVE", "T_NAME_QUALIFIED",
                                         "T_BAD_CHARACTER", "T_PAAMAYIM_NEKUDOTAYIM"};

TEST(TokensOracleTest, AgreesWithPhp82) {
    auto cases = NamedTokens();
    auto run = RunOracle("php", cases);
    if (!run)
        QV_ORACLE_UNAVAILABLE("php 8.2 did not answer");
    Compare(*run, cases, false, PhpOnly82);
}

TEST(TokensOracleTest, AgreesWithPhp85) {
    const std::string php85 = quorvale::testing::PhpWasmCommand("8.5");
    if (php85.empty())
        QV_ORACLE_UNAVAILABLE("php-wasm is not installed");
    auto cases = NamedTokens();
    auto run = RunOracle(php85, cases);
    if (!run)
        QV_ORACLE_UNAVAILABLE("php 8.5 did not answer");
    auto phpOnly = PhpOnly82;
    phpOnly.insert("T_VOID_CAST");
    Compare(*run, cases, true, phpOnly);
}

} // namespace

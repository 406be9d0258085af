// Compares the Blade lexer with Laravel's own Blade compiler (the Debian
// package, version 8.83) on the templates shipped under /usr/share/php and on
// our fixtures, and checks with PHP's parser that every projection parses.
//
// Deliberate differences, filtered out of the comparison (and shown by the
// "differences" fixture):
//  - "a@b": Laravel needs a non-word character before "@"; we take a
//    directive after any character ("support@example.com", "a@if(1)").
//  - Names: ours end at a digit or "_" ("@if_x" is "@if"); Laravel's run on
//    through word characters and then name no directive it knows.
//  - "@php ... @endphp" and "@verbatim ... @endverbatim": Laravel sets their
//    content aside before it looks for directives; we tokenize it.
//  - HTML comments: we ignore directives inside "<!-- -->"; Laravel compiles
//    them.
//  - Arguments: ours end at the ")" that balances outside PHP strings and
//    comments; Laravel counts every parenthesis ("@lang('a)b')").
//  - Directives newer than 8.83 (@session, @use, @checked, @vite, ...) and
//    custom ones (@livewire, @filamentScripts) are not known to the oracle and
//    are not compared.
#include "BladeTestSupport.h"
#include "OracleAvailability.h"
#include "blade/BladeBlockParser.h"
#include "blade/BladeBlockProjectionHelper.h"
#include "blade/BladeDirectiveProjections.h"
#include "blade/BladeLexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace quorvale::php::blade {
namespace {

namespace fs = std::filesystem;
using testing::Cut;
using testing::N;
using testing::U;

struct Directive {
    std::string name;     // lower case
    std::string argument; // "-" when none
    friend bool operator==(const Directive&, const Directive&) = default;
};

std::ostream& operator<<(std::ostream& os, const Directive& d) {
    return os << "@" << d.name << " " << d.argument;
}

struct OracleResult {
    std::set<std::string> known;
    std::map<std::string, std::vector<Directive>> directives;
    std::map<std::string, std::string> lint;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Unhex(const std::string& hex) {
    if (hex == "-")
        return hex;
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

OracleResult RunOracle(const fs::path& listFile) {
    OracleResult result;
    std::string command = "php " QV_SOURCE_DIR "/tests/blade/oracle/blade_oracle.php '" + listFile.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::string output;
    char buffer[65536];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, read);
    pclose(pipe);
    std::istringstream lines(output);
    std::string line, current;
    while (std::getline(lines, line)) {
        if (line.size() < 2)
            continue;
        std::string rest = line.substr(2);
        switch (line[0]) {
        case 'K':
            result.known.insert(rest);
            break;
        case 'F':
            current = rest;
            result.directives[current];
            break;
        case 'D': {
            auto space = rest.find(' ');
            result.directives[current].push_back({Lower(rest.substr(0, space)), Unhex(rest.substr(space + 1))});
            break;
        }
        case 'L': {
            auto space = rest.rfind(" OK");
            if (space != std::string::npos && space + 3 == rest.size())
                result.lint[rest.substr(0, space)] = "OK";
            else
                result.lint[rest.substr(0, rest.find(' '))] = rest;
            break;
        }
        default:
            break;
        }
    }
    return result;
}

bool IsWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Our directives, with the deliberate differences filtered out.
std::vector<Directive> OurDirectives(const std::u16string& text, const std::set<std::string>& known) {
    std::vector<Directive> result;
    std::string skipUntil;
    for (const BladeToken& token : BladeLexer::Tokenize(text)) {
        if (token.Type != BladeTokenType::Tag)
            continue;
        std::string name = Lower(Cut(text, syntax::Span(token.Span.Start() + 1, token.Span.Length() - 1)));
        if (!skipUntil.empty()) {
            if (name == skipUntil)
                skipUntil.clear();
            continue;
        }
        if ((name == "php" && !token.Argument.IsValid()) || name == "verbatim") {
            skipUntil = "end" + name;
            continue;
        }
        if (token.Span.Start() > 0 && IsWordChar(text[static_cast<size_t>(token.Span.Start() - 1)]))
            continue;
        if (token.Span.End() < static_cast<int32_t>(text.size()) &&
            IsWordChar(text[static_cast<size_t>(token.Span.End())]))
            continue;
        if (!known.contains(name))
            continue;
        result.push_back({name, token.Argument.IsValid() ? Cut(text, token.Argument) : "-"});
    }
    return result;
}

// Every block lies inside the template, its copied piece does not start before
// it, and the projection holds each block's text verbatim and in order.
void CheckBlocksMapBack(const std::u16string& text, const std::u16string& projected, const std::string& label) {
    BladeBlockParser parser(text);
    size_t searchFrom = 0;
    for (const BladeBlock& block : parser.ResolveBlocks()) {
        ASSERT_GE(block.Span.Start(), 0) << label;
        ASSERT_LE(block.Span.End(), static_cast<int32_t>(text.size())) << label;
        if (block.Type != BladeBlockType::PHP || !block.ContentSpan.IsValid())
            continue;
        // A directive's block stands for "@name"; its argument follows it.
        EXPECT_GE(block.ContentSpan.Start(), block.Span.Start()) << label << " " << N(block.ToString());
        EXPECT_LE(block.ContentSpan.End(), static_cast<int32_t>(text.size())) << label << " " << N(block.ToString());
        auto piece = std::u16string(block.Prefix) + std::u16string(parser.TextOf(block.ContentSpan)) +
                     std::u16string(block.Suffix);
        auto found = projected.find(piece, searchFrom);
        ASSERT_NE(found, std::u16string::npos) << label << " " << N(block.ToString());
        searchFrom = found + piece.size();
    }
}

class BladeOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("php -v > /dev/null 2>&1") != 0)
            QV_ORACLE_UNAVAILABLE("php is not installed");
        if (!fs::exists("/usr/share/php/Illuminate/View/Compilers/BladeCompiler.php"))
            QV_ORACLE_UNAVAILABLE("php-laravel-framework is not installed");
    }
};

TEST_F(BladeOracleTest, DirectivesAndProjectionsAgreeWithLaravel) {
    std::vector<fs::path> templates;
    for (const auto& entry :
         fs::recursive_directory_iterator("/usr/share/php", fs::directory_options::skip_permission_denied)) {
        auto name = entry.path().filename().string();
        if (entry.is_regular_file() && name.ends_with(".blade.php"))
            templates.push_back(entry.path());
    }
    std::sort(templates.begin(), templates.end());
    ASSERT_FALSE(templates.empty());
    const fs::path fixtures = fs::path(QV_SOURCE_DIR) / "tests/blade/fixtures";
    templates.push_back(fixtures / "directives.blade.php");

    const fs::path work = fs::path(QV_BINARY_DIR) / "blade-oracle";
    fs::create_directories(work);
    const fs::path listFile = work / "list.txt";
    std::map<std::string, std::u16string> texts;
    {
        std::ofstream list(listFile);
        int index = 0;
        for (const auto& path : templates) {
            auto text = U(ReadFile(path));
            auto projected = BladeBlockProjectionHelper::TransformBladeTemplate(text);
            CheckBlocksMapBack(text, projected, path.string());
            fs::path out = work / ("projection-" + std::to_string(index++) + ".php");
            std::ofstream(out, std::ios::binary) << N(projected);
            list << "blade " << path.string() << "\n";
            list << "lint " << out.string() << "\n";
            texts[path.string()] = std::move(text);
        }
        list << "blade " << (fixtures / "differences.blade.php").string() << "\n";
    }
    OracleResult oracle = RunOracle(listFile);
    ASSERT_FALSE(oracle.known.empty()) << "the oracle printed nothing";

    for (const auto& [path, result] : oracle.lint)
        EXPECT_EQ(result, "OK") << path;
    EXPECT_EQ(oracle.lint.size(), templates.size());

    size_t compared = 0;
    for (const auto& [path, text] : texts) {
        ASSERT_TRUE(oracle.directives.contains(path)) << path;
        auto ours = OurDirectives(text, oracle.known);
        EXPECT_EQ(ours, oracle.directives[path]) << path;
        compared += ours.size();
    }
    EXPECT_GT(compared, 100u);

    // The fixture holds every directive of the projection table.
    std::set<std::string> inFixture;
    const auto& fixture = texts[(fixtures / "directives.blade.php").string()];
    for (const BladeToken& token : BladeLexer::Tokenize(fixture))
        if (token.Type == BladeTokenType::Tag)
            inFixture.insert(Lower(Cut(fixture, syntax::Span(token.Span.Start() + 1, token.Span.Length() - 1))));
    for (const auto& entry : BladeDirectiveProjections::Entries())
        EXPECT_TRUE(inFixture.contains(Lower(N(entry.Name)))) << N(entry.Name);

    // The differences fixture: exactly the listed divergences.
    auto differences = oracle.directives[(fixtures / "differences.blade.php").string()];
    EXPECT_EQ(differences,
              (std::vector<Directive>{{"if", "($commented)"}, {"endif", "-"}, {"lang", "('a)"}, {"endif", "-"}}));
    auto differencesText = U(ReadFile(fixtures / "differences.blade.php"));
    std::vector<Directive> raw;
    for (const BladeToken& token : BladeLexer::Tokenize(differencesText))
        if (token.Type == BladeTokenType::Tag)
            raw.push_back({Cut(differencesText, token.Span), Cut(differencesText, token.Argument)});
    EXPECT_EQ(raw, (std::vector<Directive>{{"@example", "<none>"},
                                           {"@if", "(1)"},
                                           {"@lang", "('a)b')"},
                                           {"@php", "<none>"},
                                           {"@if", "($inside)"},
                                           {"@endphp", "<none>"},
                                           {"@verbatim", "<none>"},
                                           {"@if", "($raw)"},
                                           {"@endverbatim", "<none>"},
                                           {"@if", "<none>"},
                                           {"@endif", "<none>"}}));
}

} // namespace
} // namespace quorvale::php::blade
